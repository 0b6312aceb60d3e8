' A Dim list that names an As New variable again is refused, and the
' compile's clean-up leaves the first item's New alone.
Class Widget
  Public Size As Long
End Class

Sub Main()
  Dim w As New Widget,  w.Size & ", x"
  Print 1
End Sub
