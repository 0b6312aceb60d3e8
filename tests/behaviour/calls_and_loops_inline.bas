' Calls of plain procedures, by-reference number temporaries, array
' elements, increments and conversions that the loop runs without their
' handlers: results, and errors where a handler sees them.

Function Twice(n As Long) As Long
    Twice = n * 2
End Function

' The temporary of an expression argument is the callee's to change; the
' caller's variables stay as they were.
Function Bump(n As Long) As Long
    n = n + 1
    Bump = n
End Function

Function Join3(a As Long, b As Long, c As Long) As Long
    Join3 = a * 100 + b * 10 + c
End Function

Function Label(n As Integer) As String
    Dim t As String
    t = "n=" & n
    Label = t
End Function

Function AsVariant(n As Long) As Variant
    AsVariant = n + 0.5
End Function

' By-reference parameters after one by value, and two that change the
' caller's own variables.
Function Mixed(a As Long, ByVal b As Long, c As Long) As Long
    b = b + 1
    c = c + 1
    Mixed = a * 100 + b * 10 + c
End Function

Sub Exchange(a As Long, b As Long)
    Dim t As Long
    t = a
    a = b
    b = t
End Sub

Function Overflows(n As Long) As Long
    Overflows = n * 100000
End Function

Function Depth(n As Long) As Long
    Dim s As String
    s = "x"
    If n = 0 Then
        Depth = 0
    Else
        Depth = Depth(n - 1) + Len(s)
    End If
End Function

Sub Main()
    Dim i As Long
    Dim k As Integer
    Dim m As Long
    Dim flags(5) As Integer
    Dim big() As Long

    m = 4
    Print "twice " & Twice(m + 1) & " bump " & Bump(m + 1) & " m " & m
    Print "join " & Join3(m - 3, m - 2, m - 1)
    Print Label(7) & " " & AsVariant(2)
    Print "depth " & Depth(50)
    Dim x As Long
    Dim y As Long
    x = 1
    y = 2
    m = Mixed(x, y, y)
    Print "mixed " & m & " x " & x & " y " & y
    Exchange x, y
    Print "exchanged x " & x & " y " & y

    For i = 0 To 5
        flags(i) = i * 2
    Next i
    Print "flags " & flags(0) & flags(3) & flags(5)

    ReDim big(2 To 4)
    big(2) = 70000
    big(4) = big(2) + 1
    Print "big " & big(2) & " " & big(4)

    On Error Resume Next
    flags(6) = 1
    Print "store past end: error " & Err
    Err = 0
    m = flags(-1)
    Print "load before start: error " & Err
    Err = 0
    k = big(5)
    Print "long load past end: error " & Err
    Err = 0
    k = 40000 + m
    Print "Integer from 40000: error " & Err & " k " & k
    Err = 0
    m = 2147483647
    m = m + 1
    Print "Long increment: error " & Err & " m " & m
    Err = 0
    k = 32767
    k = k + 1
    Print "Integer increment: error " & Err & " k " & k
    Err = 0
    m = Overflows(30000)
    Print "inside a call: error " & Err & " m " & m
    Err = 0
    m = 7 Mod 0
    Print "Mod 0: error " & Err
End Sub
