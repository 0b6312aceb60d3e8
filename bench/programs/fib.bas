' fib.bas - naive recursive Fibonacci; prints Fib(34) = 5702887.
' Long (32-bit) is needed: the result and the intermediate sums exceed Integer (16-bit).

Function Fib(n As Long) As Long
    If n < 2 Then
        Fib = n
    Else
        Fib = Fib(n - 1) + Fib(n - 2)
    End If
End Function

Sub Main()
    Dim n As Long
    Dim r As Long
    n = 34
    r = Fib(n)
    MsgBox "" & r
End Sub
