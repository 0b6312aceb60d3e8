' Free functions of the test adapter "Calc", named through their adapter:
' arguments converted to the registry's types, a result out through a
' pointer, a variadic function, and one instruction called again.
Sub Main()
  Dim r As Long, q As Long, i As Integer, s As Long
  Print "sum"; Calc.Add(2, 3)
  For i = 1 To 3
    s = Calc.Add(s, i)
  Next
  q = Calc.Divide(17, 5, r)
  Print s
  Print q; r
  q = Calc.Divide(9, i, r)
  Print q; r
  Print Calc.Sum(3, 10, 20, 30)
  Print Calc.LiveCounters()
End Sub
