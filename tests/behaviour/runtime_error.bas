' A run-time error no handler takes stops the run.
Function Divide(a As Integer, b As Integer) As Integer
  Divide = a \ b
End Function

Sub Main()
  Dim q As Integer
  q = Divide(6, 3)
  Print "6 \ 3 = " & q
  q = Divide(6, 0)
  Print "never shown"
End Sub
