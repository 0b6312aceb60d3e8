' The first parameter of a registry event's handler takes the object that
' raised the event: a variable of one of the program's own classes cannot
' hold it, and the handler is refused when the program compiles.
Class Box
  Public n As Integer
End Class

Sub OnChanged(b As Box, v As Long)
  Print "called"; v
End Sub

Sub Main()
  Dim c As Calc.Counter
  Set c = New Calc.Counter(5)
  On Event Changed From c Call OnChanged
  c.Value = 6
End Sub
