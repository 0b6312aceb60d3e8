' LenB of a String gives its bytes, whether the String is a variable, a
' built-in's result or a sum of Strings; of a Variant, its characters. A
' buffer sized with LenB(Trim$(name)) holds the whole name.
Sub Main()
  Dim e As String, name As String, v As Variant
  e = "é€"
  name = "  Zoë  "
  Print LenB(e); LenB(e + ""); LenB(Left$(e, 2)); LenB(UCase$(e)); LenB(Space$(2) + e)
  Print LenB(UCase$("é")); LenB(Trim$(name)); LenB(Mid$(e, 2)); LenB(Left$(e, 1) + Right$(e, 1))
  Print Len(Left$(e, 2)); Len(Space$(2) + e); Len(Trim$(name))
  Dim buffer As String
  buffer = String$(LenB(Trim$(name)), "*")
  Print Len(buffer); LenB(buffer)
  v = UCase$(e)
  Print LenB(v); VarType(Space$(2) + e); TypeName(Left$(e, 1) + e)
  ' String$ takes a Long code, which Chr$'s Integer cannot hold.
  Print Asc(String$(1, 32768)); LenB(String$(2, 8364)); LenB(String$(1, &H1F600))
  On Error Resume Next
  Print Chr$(32768)
  Print "Chr$(32768):"; Err
  Err = 0
  Print String$(1, 65534)
  Print "String$(1, 65534):"; Err
End Sub
