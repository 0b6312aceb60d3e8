' A member the user Type does not have.
Type Point
  x As Integer
  y As Integer
End Type
Sub Main()
  Dim p As Point
  p.z = 1
End Sub
