' Variables declared As New outside procedures (of the module, Public, and
' arrays of objects) get their objects when the program starts, and keep
' them through the program's image: the code that makes each one passes the
' image's load check.
Class Widget
  Public Size As Integer
  Sub New()
    Size = 3
  End Sub
End Class

Dim common As New Widget
Public shown As New Widget
Dim row(1 To 2) As New Widget

Sub Main()
  common.Size = common.Size + 1
  row(2).Size = 7
  Print common.Size; shown.Size; row(1).Size; row(2).Size; TypeName(common)
End Sub
