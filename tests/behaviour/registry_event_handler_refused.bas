' A handler whose parameter cannot take the event's argument is refused
' when the program compiles: the test adapter's Counter raises Changed
' with a Long, which a String parameter does not take.
Sub OnText(c As Calc.Counter, v As String)
  Print v
End Sub

Sub Main()
  Dim c As Calc.Counter
  Set c = New Calc.Counter(5)
  On Event Changed From c Call OnText
  Print Calc.ValueOf(c)
End Sub
