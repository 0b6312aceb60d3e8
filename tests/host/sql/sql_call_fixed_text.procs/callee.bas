' The procedure that sql_call_fixed_text.bas calls through the procedure
' server: it describes an item by its code, at the length the caller asks
' for, and prices it.
Type Ca
  id As String * 8
  bc As Long
  code As Long
End Type

Sub Stretch(code As Long, label As String, price As Double, ind() As Integer, ca As Ca)
  label = "item number " & code
  If code > 100 Then label = label & " of the long catalogue of the shop"
  price = code * 1.5
End Sub
