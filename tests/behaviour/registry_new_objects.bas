' New of the test adapter's registry classes: the constructor gets the
' arguments, each instance is destroyed once when its last reference
' goes, and a class without constructor cannot be made.
Sub Main()
  Dim c As Calc.Counter, d As Calc.Counter, t As Calc.Tally, i As Integer
  Print "live"; Calc.LiveCounters()
  Set c = New Calc.Counter(5)
  Print "value"; Calc.ValueOf(c); " live"; Calc.LiveCounters()
  Set d = c
  Set c = Nothing
  Print "value"; Calc.ValueOf(d); " live"; Calc.LiveCounters()
  Set d = Nothing
  Print "live"; Calc.LiveCounters()
  Set t = New Calc.Tally(3 + 4)
  Print "tally"; Calc.ValueOf(t); " live"; Calc.LiveCounters()
  ' One instruction run again: each new counter replaces the last.
  For i = 1 To 3
    Set c = New Calc.Counter(i * 10)
    Print Calc.ValueOf(c);
  Next
  Print " live"; Calc.LiveCounters()
  Set c = Nothing
  Set t = Nothing
  Print "live"; Calc.LiveCounters()
  Print "limit"; Calc.Limit
  On Error Resume Next
  Dim e As Object
  Set e = New Calc.CounterEvents
  Print "no constructor"; Err
End Sub
