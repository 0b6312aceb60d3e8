' A registry event's handler that stops on an error: the error is shown,
' the assignment that raised the event completes and the program goes on,
' and the run ends with the failure status.
Sub OnChanged(c As Calc.Counter, v As Long)
  Print "changed to"; v
  Error 11
End Sub

Sub Main()
  Dim c As Calc.Counter
  Set c = New Calc.Counter(5)
  On Event Changed From c Call OnChanged
  c.Value = 6
  Print "after event"; Calc.ValueOf(c)
End Sub
