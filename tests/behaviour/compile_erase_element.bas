' Erase takes whole arrays: an element is refused.
Sub Main()
  Dim a(3) As String
  Erase a(1)
End Sub
