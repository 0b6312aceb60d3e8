' A late-bound call through a Variant that holds an object may leave an
' argument out: the compiler pushes a placeholder that the program's image
' keeps, so the image runs the call as the source does.
Class Ruler
  Function Measure(a As Variant, b As Variant, c As Variant) As String
    Measure = a & " " & b & " " & c
  End Function
End Class

Sub Main()
  Dim v As Variant, r As Long, s As String
  Set v = New Ruler
  r = 7
  On Error Resume Next
  s = v.Measure(1, , r)
  Print "left out:"; Err
  Err = 0
  s = v.Measure(2, 3, r)
  Print "given: "; s; Err
End Sub
