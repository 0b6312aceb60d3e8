' A registry function that writes through an argument's address
' (Divide's remainder, a Long) is not handed a variable of another type:
' the program is refused when it compiles.
Sub Main()
  Dim r As Long, i As Integer, q As Long
  q = Calc.Divide(7, 2, r)
  Print "quotient"; q; " remainder"; r
  q = Calc.Divide(7, 2, i)
End Sub
