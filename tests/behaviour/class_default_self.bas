' A class whose default property returns its own class: an object used as
' a value yields its default member once, never the default of that result.
Class Node
  Public v As Integer
  Private mNext As Node
  Default Property Get Child() As Node
    Set Child = mNext
  End Property
  Sub Link(n As Node)
    Set mNext = n
  End Sub
End Class

Sub Main()
  Dim n As New Node: n.v = 1
  Dim m As New Node: m.v = 2
  n.Link m
  Print "n.v " & n.v & ", child's v " & n.Child.v
End Sub
