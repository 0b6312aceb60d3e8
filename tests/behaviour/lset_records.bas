' LSet copies one record into another byte for byte, as many bytes as the
' shorter of the two holds: from and into variables, elements of arrays of
' Types, an object's Type, a parameter by reference, a module's variable,
' and from a Function's result.
Type Wide
  a As Long
  b As Long
  c As Double
End Type

Type Narrow
  a As Long
  tag As String * 4
End Type

Class Holder
  Public inside As Narrow
End Class

Dim kept As Wide

Function MakeWide(a As Long) As Wide
  MakeWide.a = a
  MakeWide.b = &H44434241
  MakeWide.c = 2.5
End Function

Sub Shrink(target As Narrow, source As Wide)
  LSet target = source
End Sub

Sub Main()
  Dim w As Wide, n As Narrow
  w.a = 7: w.b = &H64636261: w.c = 1.5
  LSet n = w
  Print "narrowed: " & n.a & " [" & n.tag & "]"
  n.a = 9: n.tag = "wxyz"
  LSet w = n
  Print "widened: " & w.a & " " & Hex(w.b) & " " & w.c

  Dim many(1 To 3) As Narrow
  many(2).a = 5
  LSet many(3) = w
  Print "into the last element: " & many(3).a & " [" & many(3).tag & "], before it: " & many(2).a
  LSet kept = many(3)
  Print "into a module's variable: " & kept.a & " " & kept.c

  Dim box As New Holder
  LSet box.inside = MakeWide(11)
  Print "from a result into an object: " & box.inside.a & " [" & box.inside.tag & "]"
  Shrink many(1), MakeWide(12)
  Print "by reference: " & many(1).a & " [" & many(1).tag & "]"
End Sub
