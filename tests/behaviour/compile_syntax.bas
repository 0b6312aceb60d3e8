' A syntax error: an expression cut short.
Sub Main()
  Dim x As Integer
  x = 1 +
  Print "not reached"
End Sub
