' On Event for objects of the test adapter's class Counter, which raises
' Changed(Value) when its value changes and Emptied() when it becomes 0.
' Each bound object connects one sink per event interface. Step(n) adds n
' and answers the counter itself: the instance keeps one object record and
' is destroyed once.
Sub OnChanged(c As Calc.Counter, ByVal value As Long)
  Print "changed"; value; " counter"; Calc.ValueOf(c)
End Sub

Sub OnEmptied(c As Calc.Counter)
  Print "emptied"; Calc.ValueOf(c)
End Sub

Sub Main()
  Dim c As Calc.Counter, d As Calc.Tally, v As Variant, w As Variant
  Set c = New Calc.Counter(5)
  ' Two events of one object; the name's case does not matter.
  On Event Changed From c Call OnChanged
  On Event EMPTIED From c Call OnEmptied
  Print "sinks"; Calc.ConnectedSinks()
  Set v = c
  Set w = v.Step(2)
  Set w = v.Step(-7)
  ' A second object: nothing is bound to it until its own On Event.
  Set d = New Calc.Tally(1)
  Set v = d
  Set w = v.Step(1)
  On Event Changed From d Call OnChanged
  Print "sinks"; Calc.ConnectedSinks()
  Set w = v.Step(1)
  ' Remove stops the calls of that event only.
  On Event Changed From c Remove
  Set v = c
  Set w = v.Step(3)
  Set w = v.Step(-3)
  Set v = Nothing
  Set w = Nothing
  Print "live"; Calc.LiveCounters()
  ' An object's sinks are disconnected when its last reference goes.
  Set c = Nothing
  Print "sinks"; Calc.ConnectedSinks()
  Set d = Nothing
  Print "live"; Calc.LiveCounters(); " sinks"; Calc.ConnectedSinks()
  On Error Resume Next
  Dim e As Calc.Counter
  On Event Changed From e Call OnChanged
  Print "no object: error"; Err
End Sub
