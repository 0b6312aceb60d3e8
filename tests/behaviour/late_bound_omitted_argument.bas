' A member called through a Variant may leave arguments out, in the middle
' or at the end: a parameter with a default takes it, one without raises
' 439 when the call runs. The program's image runs the calls as the source
' does.
Class Shape
  Function Area(ByVal w As Long, h As Variant = 0, ByVal k As Long = 7) As Long
    If h = 0 Then h = w
    Area = w * h + k
  End Function
  Function Join(a As Variant, b As Variant, c As Variant) As String
    Join = a & " " & b & " " & c
  End Function
End Class

Sub Main()
  Dim v As Variant, r As Long
  Set v = New Shape
  Print "given:"; v.Area(2, 3, 1)
  Print "middle left out:"; v.Area(2, , 1)
  Print "last left out:"; v.Area(2, 3)
  Print "two left out:"; v.Area(2)
  r = 7
  On Error Resume Next
  Print v.Join(1, , r)
  Print "left out without a default:"; Err
  Err = 0
  Print "given: "; v.Join(2, 3, r); Err
End Sub
