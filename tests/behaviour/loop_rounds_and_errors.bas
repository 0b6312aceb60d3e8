' For loops whose body stores a constant into the element the counter
' names, by 1 and by steps up and down, over local, module, parameter and
' ReDim'd arrays of every bound; the errors such loops raise (subscripts
' below and above the bounds, counters beyond Integer, a counter that
' overflows, an erased array), each seen by a handler at its line;
' elements compared with constants by If, with the same errors; and
' arithmetic on two locals with its overflow errors.
Option Base 1

Dim moduleFlags(-3 To 3) As Integer

Function Shown(a() As Integer) As String
    Dim i As Long
    Dim t As String
    For i = LBound(a) To UBound(a)
        t = t & a(i)
    Next i
    Shown = t
End Function

Sub FillParameter(a() As Integer)
    Dim i As Long
    For i = LBound(a) To UBound(a)
        a(i) = 4
    Next i
    For i = UBound(a) To LBound(a) Step -2
        a(i) = 5
    Next i
End Sub

' How many elements hold each relation with 2: <, <=, >, >=, =, <>.
Function Relations(a() As Integer) As String
    Dim i As Long
    Dim c(6) As Long
    For i = LBound(a) To UBound(a)
        If a(i) < 2 Then c(1) = c(1) + 1
        If a(i) <= 2 Then c(2) = c(2) + 1
        If a(i) > 2 Then c(3) = c(3) + 1
        If a(i) >= 2 Then c(4) = c(4) + 1
        If a(i) = 2 Then c(5) = c(5) + 1
        If a(i) <> 2 Then c(6) = c(6) + 1
    Next i
    Relations = c(1) & c(2) & c(3) & c(4) & c(5) & c(6)
End Function

Function Sum(ByVal p As Long, ByVal q As Long, ByVal n As Integer, ByVal m As Integer) As String
    Sum = (p + q) & " " & (p - q) & " " & (p * q) & " " & (n + m) & " " & (n - m) & " " & (n * m)
End Function

Sub Main()
    Dim i As Long
    Dim r As Long
    Dim by As Long
    Dim k As Long
    Dim n As Integer
    Dim m As Integer
    Dim flags() As Integer
    Dim signed(-5 To 5) As Integer
    Dim based(4) As Integer
    Dim counts(3) As Long
    Dim ratios(3) As Double
    Dim halves(3) As Single
    Dim edge(32764 To 32767) As Integer

    ReDim flags(10)
    For i = 1 To 10
        flags(i) = 1
    Next i
    Print "filled " & Shown(flags()) & " i " & i
    For i = 3 To 10 Step 3
        flags(i) = 0
    Next i
    Print "step 3 " & Shown(flags()) & " i " & i
    by = 4
    For i = 10 To 1 Step -by
        flags(i) = 2
    Next i
    Print "step -4 " & Shown(flags()) & " i " & i
    For i = 5 To 4
        flags(i) = 9
    Next i
    Print "no round " & Shown(flags()) & " i " & i
    For i = -5 To 5
        signed(i) = 3
    Next i
    For i = -4 To 4 Step 4
        signed(i) = 0
    Next i
    Print "signed " & Shown(signed()) & " i " & i
    For i = 1 To 4
        based(i) = 6
    Next i
    Print "based " & LBound(based) & " " & Shown(based())
    For i = -3 To 3 Step 2
        moduleFlags(i) = 8
    Next i
    Print "module " & Shown(moduleFlags())
    FillParameter flags
    Print "parameter " & Shown(flags())
    For r = 1 To 3
        ReDim flags(r * 2)
        For i = 1 To r * 2
            flags(i) = r
        Next i
        Print "redim " & r & " " & Shown(flags())
    Next r
    For i = 1 To 3
        counts(i) = 7
        ratios(i) = 0.5
        halves(i) = 1.5
    Next i
    Print "types " & counts(3) & " " & ratios(3) & " " & halves(3)
    For i = 32764 To 32767
        edge(i) = 1
    Next i
    Print "edge " & Shown(edge())
    ReDim flags(-2 To 3)
    flags(-2) = 1
    flags(-1) = 2
    flags(0) = 3
    flags(1) = 2
    flags(2) = -4
    flags(3) = 2
    Print "relations " & Relations(flags()) & " " & Relations(signed())

    On Error GoTo Failed
    ReDim flags(10)
    For i = 8 To 12
        flags(i) = 1
    Next i
    Print "above: i " & i & " " & Shown(flags())
    For i = 2 To -1 Step -1
        flags(i) = 3
    Next i
    Print "below: i " & i & " " & Shown(flags())
    For i = 32766 To 32769
        edge(i) = 2
    Next i
    Print "beyond Integer: i " & i & " " & Shown(edge())
    For i = 0 To 2147483647 Step 2147483647
        signed(i) = 4
    Next i
    Print "overflow: i " & i & " " & Shown(signed())
    Erase flags
    For i = 1 To 3
        flags(i) = 1
    Next i
    Print "erased: i " & i
    ReDim flags(3)
    For i = 2 To 5
        If flags(i) = 0 Then r = r + 1
    Next i
    Print "compared above: i " & i
    For i = 32766 To 32769
        If edge(i) <> 0 Then r = r + 1
    Next i
    Print "compared beyond Integer: i " & i

    Print "locals " & Sum(40000, 3, 100, 7) & " / " & Sum(-5, 9, -300, 100)
    k = 2147483000
    r = 1000
    k = k + r
    Print "after add: k " & k
    k = -2147483000
    k = k - r
    Print "after subtract: k " & k
    k = 65536
    r = 65536
    k = k * r
    Print "after multiply: k " & k
    n = 300
    m = 200
    n = n * m
    Print "after Integer multiply: n " & n
    Exit Sub
Failed:
    Print "error " & Err & " at line " & Erl & " i " & i
    Resume Next
End Sub
