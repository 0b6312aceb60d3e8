' dataDec writes the text of a packed decimal over the String it is given,
' never past it, whatever its size argument says.
Sub Main()
  Dim packed As String
  Dim room As String
  Const FiveTwo = 5 + 2 * 256
  ' 123.45 in three bytes: the text needs eight, the String holds three.
  packed = Chr$(&H12) & Chr$(&H34) & Chr$(&H5C)
  Print "[" & dataDec(packed, FiveTwo, 64) & "] " & Len(packed)
  ' Four bytes more make room for the text and its end.
  room = packed & String$(4, " ")
  Print "[" & dataDec(room, FiveTwo, 64) & "]"
  ' The size may make the room smaller, never larger.
  room = Chr$(&H12) & Chr$(&H34) & Chr$(&H5D) & String$(4, " ")
  Print "[" & dataDec(room, FiveTwo, 7) & "]"
  Print "[" & dataDec(room, FiveTwo, 8) & "]"
End Sub
