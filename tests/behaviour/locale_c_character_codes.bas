' Chr$ and String$ read a character code by one rule: in a single-byte
' page the codes are 0 to 255, and any other code raises 5 in both.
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
  Show -1
  Show 0
  Show 65
  Show 255
  Show 256
  Show 321
  Show 70000
End Sub
