' A fixed-length String passed to an untyped (As Any) parameter hands the
' routine its own buffer: what the routine writes there stays, for a
' variable, a member of a user Type and an array element alike. A String
' passed ByVal there hands the routine its text.
Type Tagged
  code As String * 4
End Type

Declare Sub ct_bump_any Lib "tq5calltest" Alias "ct_bump" (n As Any, ByVal by As Long)

Sub Main()
  Dim s As String * 4, t As Tagged, list(1) As String * 4, v As String
  ' The routine adds to the 32-bit number the first four bytes make.
  s = "AAAA"
  ct_bump_any s, 1
  Print "variable " & s
  t.code = "abcd"
  ct_bump_any t.code, 2
  Print "member " & t.code
  list(1) = "xyz!"
  ct_bump_any list(1), 1
  Print "element " & list(1)
  v = "mmmm"
  ct_bump_any ByVal v, 1
  Print "text " & v
End Sub
