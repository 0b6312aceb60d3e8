' A variable passed by reference to a parameter of another numeric type is
' refused when compiled.
Sub Widen(n As Long)
  n = n * 2
End Sub

Sub Main()
  Dim i As Integer
  Widen i
End Sub
