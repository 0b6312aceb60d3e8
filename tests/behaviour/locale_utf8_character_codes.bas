' Chr$ and String$ read a character code by one rule: in UTF-8 a code is a
' code point, a negative code down to -32768 stands for its 16 bits (so
' -32768 is U+8000), and codes that name no character (a surrogate, a
' noncharacter, beyond U+10FFFF) raise 5 in both.
Sub Show(code As Long)
  Dim c As String, t As String, n As Integer, made As String, repeated As String
  On Error Resume Next
  made = "-"
  If code >= -32768 And code <= 32767 Then
    n = code
    c = Chr$(n)
    If Err = 0 Then made = Asc(c) & " in " & LenB(c) & " bytes" Else made = "error " & Err
    Err = 0
  End If
  t = String$(2, code)
  If Err <> 0 Then
    repeated = "error " & Err
  ElseIf t = c & c Then
    repeated = "Chr$ twice"
  Else
    repeated = Len(t) & " characters in " & LenB(t) & " bytes"
  End If
  Print code & ": Chr$ " & made & ", String$ " & repeated
End Sub

Sub Main()
  Show -32768
  Show -8364
  Show -10240
  Show -2
  Show -1
  Show 65
  Show 233
  Show 8364
  Show 55296
  Show 65535
  Show 65536
  Show 1114112
  Show -32769
End Sub
