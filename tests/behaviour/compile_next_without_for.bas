' A block closed that was never opened.
Sub Main()
  Dim i As Integer
  Next i
End Sub
