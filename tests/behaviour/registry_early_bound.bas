' Members of the test adapter's classes called early-bound, on variables
' declared with the class: property reads and writes, methods with and
' without a result used, and the default property Value, which the class
' brings along when it is imported, read and assigned through the object
' itself.
Sub Main()
  Dim c As Calc.Counter, t As Calc.Tally, n As Long
  Set c = New Calc.Counter(1)
  c.Value = 5
  Print "value"; c.Value
  Call c.Add(3)
  Print "after Add"; c.Value
  n = c.Add(2)
  Print "Add gives"; n
  Print "default"; c
  c = 7
  n = c
  Print "assigned"; c.Value; n
  Set t = New Calc.Tally(2)
  t.Value = 40
  Print "tally"; t.Value; t
  Dim d As Variant
  Set d = t.Plus(2)
  Print "Plus gives"; d.Value; " live"; Calc.LiveCounters()
  Set d = Nothing
  On Error Resume Next
  c = "seven"
  Print "text to the default property: error"; Err; " value"; c.Value
  Err = 0
  Set c = Nothing
  n = c.Value
  Print "no object: error"; Err
  Err = 0
  c = 1&
  Print "no object: error"; Err
  Set t = Nothing
  Print "live"; Calc.LiveCounters()
End Sub
