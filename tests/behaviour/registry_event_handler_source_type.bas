' The first parameter of a registry event's handler takes the object that
' raised the event: a parameter of another type (here a String) cannot hold
' it and is refused when the program compiles, as an argument's is.
Sub OnChanged(c As String, v As Long)
  Print "called"; c; v
End Sub

Sub Main()
  Dim c As Calc.Counter, n As Long
  Set c = New Calc.Counter(5)
  On Event Changed From c Call OnChanged
  n = c.Add(1)
End Sub
