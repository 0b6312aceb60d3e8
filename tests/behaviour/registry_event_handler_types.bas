' Handlers whose parameters are of other types than the event's arguments:
' the test adapter's Counter raises Changed with a Long, which a Double, a
' Currency or a Variant parameter takes as a converted copy, by value or by
' reference.
Sub AsDouble(c As Calc.Counter, v As Double)
  Print "double"; v; v / 4
End Sub

Sub AsByValDouble(c As Calc.Counter, ByVal v As Double)
  v = v * 10
  Print "byval double"; v
End Sub

Sub AsCurrency(c As Calc.Counter, v As Currency)
  Print "currency"; v / 8
End Sub

Sub AsVariant(c As Calc.Counter, v As Variant)
  Print "variant"; v; VarType(v)
End Sub

Sub Main()
  Dim a As Calc.Counter, b As Calc.Counter, c As Calc.Counter, d As Calc.Counter
  Dim n As Long
  Set a = New Calc.Counter(5)
  Set b = New Calc.Counter(1)
  Set c = New Calc.Counter(2)
  Set d = New Calc.Counter(3)
  On Event Changed From a Call AsDouble
  On Event Changed From b Call AsByValDouble
  On Event Changed From c Call AsCurrency
  On Event Changed From d Call AsVariant
  n = a.Add(2)
  n = b.Add(2)
  n = c.Add(1)
  n = d.Add(-1)
  Print "values"; Calc.ValueOf(a); Calc.ValueOf(b); Calc.ValueOf(c); Calc.ValueOf(d)
End Sub
