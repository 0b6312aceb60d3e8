' A BASIC class whose base is the registry class Counter: its constructor
' makes the base part through the registry, its own code and its callers
' reach the registry members of the base, early and late bound, and the
' base part goes with the object.
Class Doubler As Calc.Counter
  Sub New(v As Integer) As Calc.Counter(v)
  End Sub
  Function Twice() As Integer
    Twice = Add(0) * 2
  End Function
End Class

Sub Main()
  Dim d As Doubler, v As Variant, w As Variant
  Set d = New Doubler(4)
  Print d.Add(3)
  Print d.Twice()
  Print Calc.ValueOf(d); Calc.LiveCounters()
  Set v = d
  Set w = v.Plus(10)
  Print Calc.ValueOf(w); Calc.LiveCounters()
  Set w = Nothing
  Set v = Nothing
  Set d = Nothing
  Print Calc.LiveCounters()
End Sub
