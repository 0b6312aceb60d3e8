' Where an object reference is meant, an object is not replaced by its
' default member: the target and source of Set, the operands of Is and an
' argument for an object parameter of its class. As a value it still is.
Class Lst
  Private items(3) As Integer
  Default Property Get Item(i As Integer) As Integer
    Item = items(i)
  End Property
  Property Let Item(i As Integer, v As Integer)
    items(i) = v
  End Property
End Class

Class Cnt
  Public n As Integer
  Default Property Get Value() As Integer
    Value = n
  End Property
End Class

Class Outer
  Private mInner As Cnt
  Default Property Get Child() As Cnt
    Set Child = mInner
  End Property
  Sub Hold(c As Cnt)
    Set mInner = c
  End Sub
End Class

Function Describe(c As Cnt) As String
  Describe = "Cnt " & c.n
End Function

Sub Main()
  Dim l As Lst, m As Lst, c As Cnt, d As Cnt, a As Outer, b As Outer
  Set l = New Lst
  l.Item(2) = 7
  Set m = l
  Print "Lst: " & m.Item(2) & " " & (m Is l)
  Set c = New Cnt
  c.n = 4
  Set d = c
  Print "Cnt: " & c & " " & (d Is c) & " " & (c Is d) & " " & (c Is Nothing) & " " & Describe(c)
  Set a = New Outer
  a.Hold c
  Set b = a
  Print "Outer: " & (b Is a) & " " & a.Child.n & " " & (a.Child Is c)
End Sub
