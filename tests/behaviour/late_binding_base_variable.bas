' A method called through a base-class variable runs the method of the
' object's own class, with that object as Me; a method the derived class
' does not redefine runs on the base part; a base method that calls
' another method of its class reaches the derived one; an override in a
' middle class runs on the middle part. TypeName names the object's class.
Class Shape
  Public Name As String
  Sub Draw()
    Print "shape " & Name
  End Sub
  Function Area() As Integer
    Area = 0
  End Function
  Sub Show()
    Print Name & " area " & Area() & " of " & TypeName(Me)
  End Sub
  Sub Rename(text As String)
    Name = text
  End Sub
End Class

Class Square As Shape
  Public Side As Integer
  Sub Draw()
    Print "square " & Name & " side " & Side & " " & TypeName(Me)
  End Sub
  Function Area() As Integer
    Area = Side * Side
  End Function
End Class

Class Tile As Square
  Public Colour As String
  Sub Rename(text As String)
    Name = Colour & " " & text
  End Sub
End Class

Sub DrawAll(s As Shape)
  s.Draw
  Print "typename " & TypeName(s)
End Sub

Sub Main()
  Dim q As New Square, t As New Tile
  q.Name = "q"
  q.Side = 3
  t.Name = "t"
  t.Side = 2
  t.Colour = "red"

  Dim s As Shape
  Set s = q
  s.Draw
  Print TypeName(s) & " " & s.Area() & " " & s.Name
  s.Show
  DrawAll q
  DrawAll t

  Set s = t
  s.Rename "tile"
  Print t.Name
  s.Show

  Dim m As Square
  Set m = t
  m.Draw
  Print TypeName(m)

  Dim plain As New Shape
  plain.Name = "p"
  Set s = plain
  s.Draw
  s.Show
End Sub
