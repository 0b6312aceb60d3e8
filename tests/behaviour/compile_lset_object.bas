' LSet of records copies bytes, so a Type that holds an Object, even in a
' member Type, is refused.
Type Inner
  o As Object
End Type

Type Outer
  n As Integer
  i As Inner
End Type

Type Plain
  a As Integer
  b As Integer
End Type

Sub Main()
  Dim x As Outer, p As Plain
  LSet p = x
End Sub
