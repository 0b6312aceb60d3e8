' A member named after a dot is the object's member, even where a local
' variable or a procedure of the same name is in scope.
Class Widget
  Public Tag As Long
  Public Size As Long
  Function Area() As Long
    Area = Size * Size
  End Function
End Class

Type Box
  Size As Integer
End Type

Function Area() As Long
  Area = -1
End Function

Sub Main()
  Dim w As New Widget, b As Box
  Dim tag As Long, size As Long
  tag = 7
  size = 3
  w.Size = 100
  w.Tag = size
  Print "member " & w.Tag & " " & w.Size & ", locals " & tag & " " & size
  w.Tag = tag + w.Size
  Print "mixed " & w.Tag
  Print "method " & w.Area() & ", procedure " & Area()
  b.Size = 5
  Print "type field " & b.Size & ", local " & size
End Sub
