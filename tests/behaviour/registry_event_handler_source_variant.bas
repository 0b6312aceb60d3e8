' A registry event's handler may take the object that raised the event in
' a Variant, by reference or by value: the Variant holds the object, which
' the handler reads, passes on and sets into an object variable.
Sub ByReference(c As Variant, v As Long)
  Dim cc As Calc.Counter
  Print "by reference"; VarType(c); TypeName(c); v
  Print "value"; Calc.ValueOf(c); c.Value
  Set cc = c
  Print "set"; Calc.ValueOf(cc)
End Sub

Sub ByValue(ByVal c As Variant, v As Long)
  Print "by value "; TypeName(c); Calc.ValueOf(c); v
  c = 0
End Sub

Sub Main()
  Dim a As Calc.Counter, b As Calc.Counter, n As Long
  Set a = New Calc.Counter(5)
  Set b = New Calc.Counter(20)
  On Event Changed From a Call ByReference
  On Event Changed From b Call ByValue
  n = a.Add(1)
  n = b.Add(2)
  n = a.Add(3)
  Print "values"; Calc.ValueOf(a); Calc.ValueOf(b)
End Sub
