Type Pair
A As Integer
End Type
Type Pair
B As Integer
End Type
