' A long chain of objects whose destructors release the next one: each
' destruction nests in the one before, and near the end of the native
' stack the next ones wait and run one by one, so every destructor runs
' and nothing overflows.
Class Tally
  Public Count As Long
End Class

Class Node
  Private NextNode As Node
  Private Counter As Tally
  Sub Link(nextOne As Node, t As Tally)
    Set NextNode = nextOne
    Set Counter = t
  End Sub
  Sub Delete()
    Counter.Count = Counter.Count + 1
    Set NextNode = Nothing
  End Sub
End Class

Sub Main()
  Dim head As Node, n As Node, t As Tally, i As Long
  Set t = New Tally
  For i = 1 To 30000
    Set n = New Node
    n.Link head, t
    Set head = n
  Next
  Set n = Nothing
  Set head = Nothing
  Print "destroyed: " & t.Count
End Sub
