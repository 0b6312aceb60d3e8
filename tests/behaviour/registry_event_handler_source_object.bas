' A registry event's handler may take the object that raised the event in
' an Object: the handler runs with the object, passes it on and sets it
' into a variable of its class. Each object's events reach the handler
' bound to it.
Sub OnChanged(c As Object, v As Long)
  Dim cc As Calc.Counter
  Print "changed "; TypeName(c); v; Calc.ValueOf(c)
  Set cc = c
  Print "set"; Calc.ValueOf(cc)
End Sub

Sub OnOther(source As Object, v As Long)
  Print "other"; v
End Sub

Sub Main()
  Dim a As Calc.Counter, b As Calc.Counter, n As Long
  Set a = New Calc.Counter(5)
  Set b = New Calc.Counter(20)
  On Event Changed From a Call OnChanged
  On Event Changed From b Call OnOther
  n = a.Add(1)
  n = b.Add(2)
  a.Value = 9
  Print "values"; Calc.ValueOf(a); Calc.ValueOf(b)
End Sub
