' Run from the top of the checkout by
' "build/bin/Tavrun examples/factorial.bas Main sample".
Function Factorial(n As Integer) As Double
  If n <= 1 Then
    Factorial = 1
  Else
    Factorial = n * Factorial(n - 1)
  End If
End Function

Sub Main()
  Dim i As Integer
  For i = 1 To 10
    Print i & "! = " & Factorial(i)
  Next i
End Sub
