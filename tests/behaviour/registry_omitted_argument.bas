' A registry function called with an argument left out in the middle of
' its list gets no value there: a number parameter reads 0. The program's
' image runs the calls as the source does.
Sub Main()
  Dim q As Long, r As Long
  Print "Add(, 2):"; Calc.Add(, 2)
  r = -1
  q = Calc.Divide(7, , r)
  Print "Divide(7, , r):"; q; r; Err
  q = Calc.Divide(7, 2, r)
  Print "Divide(7, 2, r):"; q; r
End Sub
