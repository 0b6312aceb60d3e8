' The procedure that sql_call.bas calls through the procedure server: it
' multiplies the Long array by the factor, halves the Double array and
' answers the sum of the new Long values in the factor.
Type Ca
  id As String * 8
  bc As Long
  code As Long
End Type

Sub Stretch(factor As Long, values() As Long, weights() As Double, ind() As Integer, ca As Ca)
  Dim i As Integer
  Dim total As Long
  For i = LBound(values) To UBound(values)
    values(i) = values(i) * factor
    total = total + values(i)
  Next i
  For i = LBound(weights) To UBound(weights)
    weights(i) = weights(i) / 2
  Next i
  factor = total
End Sub
