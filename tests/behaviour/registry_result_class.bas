' A member of a Tally whose result is a Counter: the program knows the
' class Counter only as Tally's base and as the type of that result, so
' the image holds the class inside the member's record.
Sub Main()
  Dim t As Calc.Tally, v As Variant
  Set t = Calc.NewTally(5)
  Set v = t.Plus(10)
  Print Calc.ValueOf(v); Calc.ValueOf(t)
  Print "live"; Calc.LiveCounters()
  Set v = Nothing
  Set t = Nothing
  Print "live"; Calc.LiveCounters()
  ' A result handed straight to a function lives through the call and goes
  ' once the statement is over.
  Set t = Calc.NewTally(5)
  Print Calc.ValueOf(t.Plus(10))
  Print "live"; Calc.LiveCounters()
  Set t = Nothing
  Print "live"; Calc.LiveCounters()
  ' A result whose member is called at its last use goes as well.
  Print Calc.ValueOf(Calc.NewTally(5).Plus(10))
  Print "live"; Calc.LiveCounters()
  Dim c As Calc.Counter
  Set c = Calc.NewTally(5).Plus(10)
  Print "live"; Calc.LiveCounters()
  Set c = Nothing
  Print "live"; Calc.LiveCounters()
End Sub
