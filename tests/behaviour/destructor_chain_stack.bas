' A long chain of objects whose destructors release the next one nests a
' run per object; when the native stack runs short the next run is not
' started and error 28 is reported instead of a crash.
Class Node
  Public NextNode As Node
  Sub Delete()
    Set NextNode = Nothing
  End Sub
End Class

Sub Main()
  Dim head As Node, n As Node, i As Long
  For i = 1 To 30000
    Set n = New Node
    Set n.NextNode = head
    Set head = n
  Next
  Set n = Nothing
  Set head = Nothing
  MsgBox "released"
End Sub
