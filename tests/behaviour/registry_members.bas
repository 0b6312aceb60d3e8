' Members of objects of the test adapter's classes, called late-bound
' through a Variant: each call binds the member's name to the object's
' registry class and calls it with the object's connection to the broker.
' The instruction's plan is made again for a Tally after a Counter. Objects
' that calls return are destroyed at their last use. A late-bound call
' expects an object.
Sub Main()
  Dim c As Calc.Counter, t As Calc.Tally, v As Variant, w As Variant, i As Integer
  Set c = Calc.NewCounter(5)
  Set t = Calc.NewTally(7)
  Set v = c
  For i = 1 To 2
    Set w = v.Plus(i)
    Print "live"; Calc.LiveCounters()
    Set w = Nothing
    Set v = t
  Next
  Set c = Nothing
  Print "live"; Calc.LiveCounters()
  On Error Resume Next
  Set w = v.Plus(1, 2)
  Print "too many arguments: error " & Err
  Err = 0
  Set w = v.Missing(1)
  Print "unknown member: error " & Err
  Err = 0
  Set w = v.Add(1)
  Print "Long result: error " & Err
  Err = 0
  Set v = Nothing
  Set w = v.Plus(1)
  Print "no object: error " & Err
  Set t = Nothing
  Print "live"; Calc.LiveCounters()
End Sub
