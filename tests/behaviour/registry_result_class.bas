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
  ' A member's result set into a variable of the member's own class, the
  ' class known to the program through its adapter only.
  Dim d As Calc.Counter
  Set c = New Calc.Counter(4)
  Set d = c.Plus(1)
  Print d.Value; c.Value
  Set d = c.Step(2)
  Print d.Value; c.Value; d Is c
  Set c = Nothing
  Set d = Nothing
  Print "live"; Calc.LiveCounters()
End Sub
