' A Declare'd routine that takes a Double by reference is not handed a
' Single variable: the routine would write eight bytes into four. The
' program is refused when it compiles.
Declare Sub ct_halve Lib "tq5calltest" (d As Double)

Sub Main()
  Dim s As Single
  s = 3
  ct_halve s
  Print s
End Sub
