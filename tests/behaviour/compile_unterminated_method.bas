' Text that ends inside a class method which reads a property: the
' compile is abandoned and leaves no link to the half-built method.
Class l
Property Get Item
End Property
Sub t
Item
