' New of a registry class converts its arguments to the types of the
' constructor's parameters as any call does: numeric text is read as a
' number, a Double rounds half to even, a value beyond the parameter's
' range raises 6 and text that is no number 13.
Sub Main()
  Dim c As Calc.Counter, t As Calc.Tally, s As String, d As Double, v As Variant
  Set c = New Calc.Counter("12")
  Print "text"; Calc.ValueOf(c)
  s = " 7 "
  Set t = New Calc.Tally(s)
  Print "variable"; Calc.ValueOf(t)
  d = 2.5
  Set c = New Calc.Counter(d)
  Print "half"; Calc.ValueOf(c)
  Set c = New Calc.Counter(3.5)
  Print "half"; Calc.ValueOf(c)
  v = "41"
  Set c = New Calc.Counter(v)
  Print "variant"; Calc.ValueOf(c)
  Set c = Nothing
  Set t = Nothing
  Print "live"; Calc.LiveCounters()
  On Error Resume Next
  Set c = New Calc.Counter("abc")
  Print "no number: error"; Err; " live"; Calc.LiveCounters()
  Err = 0
  Set c = New Calc.Counter(1E+20)
  Print "too large: error"; Err; " live"; Calc.LiveCounters()
End Sub
