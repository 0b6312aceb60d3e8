' The procedure that sql_call_error.bas calls through the procedure server:
' it divides by zero, and no handler takes the error.
Type Ca
  id As String * 8
  bc As Long
  code As Long
End Type

Sub Stretch(factor As Long, ind() As Integer, ca As Ca)
  Dim zero As Long
  factor = factor / zero
End Sub
