' Integer and Long steps by a constant inside expressions (an operand, an
' argument passed by reference, a comparison): their values and overflow.
Function Twice(n As Long) As Long
  Twice = n * 2
End Function

Sub Main()
  Dim i As Integer, l As Long
  i = 10
  l = 100000
  Print "steps: " & ((i + 5) * 2) & " " & ((i - 20) * 3) & " " & Twice(l - 1) & " " & Twice(l + 70000)
  Print "negative: " & (i + -3) & " " & (l - -5) & " " & (i - 32768)
  If i - 4 > 5 Then Print "compared: " & (l + 1 = 100001)

  On Error GoTo Overflow
  i = 32760
  Print "last: " & ((i + 7) \ 1)
  Print "never shown " & ((i + 8) \ 1)
Back1:
  l = -2147483647
  Print "last: " & Twice(l - 1 + 1073741824)
  Print "never shown " & Twice(l - 2)
Back2:
  Print "done"
  Exit Sub
Overflow:
  Print "error " & Err & " at line " & Erl
  If Erl < 20 Then Resume Back1
  Resume Back2
End Sub
