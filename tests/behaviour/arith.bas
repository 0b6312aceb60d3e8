' Arithmetic of the numeric types and Variants, with overflow trapped.
Sub Main()
  Dim i As Integer, l As Long, d As Double, c As Currency, v As Variant
  i = 7
  Print "int: " & (i + 3) & " " & (i - 10) & " " & (i * 4) & " " & (i \ 2) & " " & (i Mod 3)
  l = 100000
  Print "long: " & (l * 3) & " " & (l \ 7) & " " & (-l Mod 7)
  d = 1.5
  Print "double: " & (d * 3) & " " & (d / 4) & " " & (7 / 2) & " " & (2 ^ 10)
  c = 12.3456
  Print "currency: " & c & " " & (c * 2) & " " & (c + 0.0001)
  v = 5
  v = v + 2.5
  Print "variant: " & v & " " & (v * 2)
  v = "10"
  Print "variant text: " & (v + 5)

  On Error GoTo Overflow
  i = 32767
  i = i + 1
  Print "never shown"
Back1:
  l = 2147483647
  l = l + 1
  Print "never shown"
Back2:
  i = 300
  i = i * 200
  Print "never shown"
Back3:
  Print "done"
  Exit Sub
Overflow:
  Print "error " & Err & " at line " & Erl
  If Erl < 24 Then Resume Back1
  If Erl < 28 Then Resume Back2
  Resume Back3
End Sub
