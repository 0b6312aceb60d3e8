' Subs and Functions: arguments by reference (the default) and by value, results,
' recursion and module-level state.
Dim calls As Integer

Function Factorial(n As Integer) As Long
  calls = calls + 1
  If n <= 1 Then
    Factorial = 1
  Else
    Factorial = n * Factorial(n - 1)
  End If
End Function

Sub Twice(number As Integer)
  number = number * 2
End Sub

Sub Untouched(ByVal number As Integer)
  number = number * 2
End Sub

Function Greeting(name As String) As String
  Greeting = "Hello, " & name & "!"
End Function

Function Sum(a As Double, b As Double) As Double
  Sum = a + b
End Function

Sub Main()
  Dim x As Integer
  Print "5! = " & Factorial(5)
  Print "calls: " & calls
  x = 21
  Twice x
  Print "by reference: " & x
  Untouched x
  Print "by value: " & x
  Print Greeting("world")
  Print "sum: " & Sum(1.5, 2.25)
  Call Twice(x)
  Print "called: " & x
End Sub
