' The test adapter's constant Origin holds a Counter of the value 42 that
' the adapter keeps: read through its adapter it is an object of the class
' Counter, every read the same object, and letting the references go
' destroys nothing.
Sub Main()
  Dim c As Calc.Counter, d As Calc.Counter, o As Object, v As Variant
  Set c = Calc.Origin
  Print TypeName(c); Calc.ValueOf(c); c.Value
  Set d = Calc.Origin
  Set o = Calc.Origin
  Set v = Calc.Origin
  Print "same"; c Is d; o Is c; v Is d
  Print "direct"; Calc.ValueOf(Calc.Origin); TypeName(Calc.Origin)
  Set c = Nothing
  Set d = Nothing
  Set o = Nothing
  Set v = Nothing
  Print "live"; Calc.LiveCounters(); " still"; Calc.ValueOf(Calc.Origin)
End Sub
