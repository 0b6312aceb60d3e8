' Option Explicit refuses a name that was never declared.
Option Explicit
Sub Main()
  Dim x As Integer
  y = 3
End Sub
