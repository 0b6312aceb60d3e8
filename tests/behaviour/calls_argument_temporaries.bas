' An expression passed to a ByRef parameter of a number type is a value of
' the call's own: the callee may change it, the caller's variables and the
' rest of its expression never see the change, and it keeps its value
' while the callee calls further.

Function BumpI(n As Integer) As Integer
    n = n + 1
    BumpI = n
End Function

Function BumpL(n As Long) As Long
    n = n + 1
    BumpL = n
End Function

Function BumpS(n As Single) As Single
    n = n + 1
    BumpS = n
End Function

Function BumpD(n As Double) As Double
    n = n + 1
    BumpD = n
End Function

Function BumpC(n As Currency) As Currency
    n = n + 1
    BumpC = n
End Function

Sub Twiddle(n As Long)
    n = -n
    Print "twiddled " & n
End Sub

' The parameter changed before and after a deeper call of its own.
Function Keep(n As Long) As Long
    Dim below As Long
    n = n * 10
    If n < 1000 Then below = Keep(n \ 10 + 1)
    Keep = n + below
End Function

Function Join4(a As Long, b As Long, c As Long, d As Long) As Long
    a = a * 1000
    b = b * 100
    c = c * 10
    Join4 = a + b + c + d
End Function

' An Object parameter sends the call the general way.
Function Mixed(n As Long, o As Object) As Long
    n = n * 2
    If o Is Nothing Then Mixed = n
End Function

Function Fails(n As Long) As Long
    n = 0
    Fails = 10 \ n
End Function

Sub Main()
    Dim a As Long
    Dim i As Integer
    Dim s As Single
    Dim d As Double
    Dim c As Currency
    Dim total As Long
    Dim nothingHere As Object

    a = 5
    i = 5
    s = 1.5
    d = 2.25
    c = 3.5
    Print "types " & BumpI(i * 2) & " " & BumpL(a * 2) & " " & BumpS(s * 2) & " " & BumpD(d * 2) & " " & BumpC(c * 2)
    Print "unchanged " & i & " " & a & " " & s & " " & d & " " & c
    Print "twice in one expression " & BumpL(a + 1) + BumpL(a + 1) & " a " & a
    Call Twiddle(a * 3)
    Print "after the Sub a " & a
    Print "keep " & Keep(a - 4)
    Print "four temporaries " & Join4(a - 4, a - 3, a - 2, a - 1)
    Print "general way " & Mixed(a + 1, nothingHere) & " a " & a
    For i = 1 To 3
        total = total + BumpL(total + i)
    Next i
    Print "in a loop " & total

    On Error Resume Next
    a = Fails(a + 1)
    Print "error in the callee " & Err & " a " & a
    Err = 0
    Print "after the error " & BumpL(a + 1)
End Sub
