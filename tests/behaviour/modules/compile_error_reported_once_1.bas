Type Line
Q As Integer
End Type
