' Private module variables of every kind keep their values between the
' procedures of the module.
Type Pt
  x As Integer
End Type

Private list(1 To 3) As String, text As String
Private dyn() As Long
Private p As Pt
Private total As Currency

Private Sub Fill()
  list(2) = "two"
  text = "module text"
  ReDim Preserve dyn(UBound(dyn) + 1)
  dyn(UBound(dyn)) = UBound(dyn) * 10
  p.x = p.x + 9
  total = total + 1.5
End Sub

Sub Main()
  ReDim dyn(0)
  Fill
  Fill
  Print list(1) & "|" & list(2) & "|" & text
  Print dyn(0) & " " & dyn(1) & " " & dyn(2) & " " & UBound(dyn)
  Print p.x & " " & total & " " & UBound(list)
End Sub
