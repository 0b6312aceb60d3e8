' Comparisons taken at once by If and Do While, constants taken at once by
' arithmetic and by comparisons, and Long subscripts of Integer and Long
' array elements: every relation and type both ways, and the errors such
' statements raise, each seen by a handler at its line.

Function Relations(a As Long, b As Long) As String
    Dim t As String
    If a < b Then t = t & "<" Else t = t & "."
    If a <= b Then t = t & "<=" Else t = t & "."
    If a > b Then t = t & ">" Else t = t & "."
    If a >= b Then t = t & ">=" Else t = t & "."
    If a = b Then t = t & "=" Else t = t & "."
    If a <> b Then t = t & "<>" Else t = t & "."
    Relations = t
End Function

Function IntegerRelations(a As Integer, b As Integer) As String
    Dim t As String
    If a < b Then t = t & "<" Else t = t & "."
    If a <= b Then t = t & "<=" Else t = t & "."
    If a > b Then t = t & ">" Else t = t & "."
    If a >= b Then t = t & ">=" Else t = t & "."
    If a = b Then t = t & "=" Else t = t & "."
    If a <> b Then t = t & "<>" Else t = t & "."
    IntegerRelations = t
End Function

Function DoubleRelations(a As Double, b As Double) As String
    Dim t As String
    If a < b Then t = t & "<" Else t = t & "."
    If a <= b Then t = t & "<=" Else t = t & "."
    If a > b Then t = t & ">" Else t = t & "."
    If a >= b Then t = t & ">=" Else t = t & "."
    If a = b Then t = t & "=" Else t = t & "."
    If a <> b Then t = t & "<>" Else t = t & "."
    DoubleRelations = t
End Function

' The same relations against constants on the right.
Function ConstantRelations(a As Long, n As Integer) As String
    Dim t As String
    If a < 3 Then t = t & "<" Else t = t & "."
    If a <= 3 Then t = t & "<=" Else t = t & "."
    If a > 3 Then t = t & ">" Else t = t & "."
    If n >= 3 Then t = t & ">=" Else t = t & "."
    If n = 3 Then t = t & "=" Else t = t & "."
    If n <> 3 Then t = t & "<>" Else t = t & "."
    ConstantRelations = t
End Function

Function WithConstants(a As Long, n As Integer) As String
    WithConstants = (a + 7) & " " & (a - 7) & " " & (a * 7) & " " & (a Mod 7) & " " & _
                    (n + 3) & " " & (n - 3) & " " & (n * 3) & " " & (n Mod 3) & " " & (a Mod -1)
End Function

Sub Main()
    Dim i As Long
    Dim n As Integer
    Dim k As Long
    Dim total As Long
    Dim flags() As Integer
    Dim counts(-2 To 4) As Long

    Print "2,5 " & Relations(2, 5) & " 5,5 " & Relations(5, 5) & " 7,5 " & Relations(7, 5)
    Print "-2,5 " & IntegerRelations(-2, 5) & " 5,5 " & IntegerRelations(5, 5) & " 7,-5 " & IntegerRelations(7, -5)
    Print "0.5,1.5 " & DoubleRelations(0.5, 1.5) & " 1.5,1.5 " & DoubleRelations(1.5, 1.5) & " 2.5,1.5 " & DoubleRelations(2.5, 1.5)
    Print "2 " & ConstantRelations(2, 2) & " 3 " & ConstantRelations(3, 3) & " 4 " & ConstantRelations(4, 4)
    Print "constants " & WithConstants(-23, -23) & " / " & WithConstants(100, 10)

    i = 1
    total = 0
    Do While i * i <= 50
        total = total + i
        i = i + 1
    Loop
    Print "do while " & i & " " & total

    ReDim flags(10)
    For i = 0 To 10
        flags(i) = 1
    Next i
    For i = 2 To 10 Step 2
        flags(i) = 0
    Next i
    total = 0
    For i = 0 To 10
        If flags(i) = 1 Then total = total + i
    Next i
    Print "odd sum " & total
    For i = -2 To 4
        counts(i) = i * 1000
    Next i
    total = 0
    For i = -2 To 4
        total = total + counts(i)
    Next i
    Print "counts " & total & " " & counts(-2) & " " & counts(4)

    On Error GoTo Failed
    i = 11
    flags(i) = 1
    Print "after store: Err " & Err
    i = -1
    total = flags(i)
    Print "after load: total " & total
    i = 40000
    flags(i) = 1
    Print "after big store"
    total = flags(i)
    Print "after big load: total " & total
    i = 5
    total = counts(i)
    Print "after Long load: total " & total
    k = 2147483000
    k = k + 1000
    Print "after add: k " & k
    k = -2147483000
    k = k - 1000
    Print "after subtract: k " & k
    k = 1073741824
    k = k * 2
    Print "after multiply: k " & k
    n = 32000
    n = n + 1000
    Print "after Integer add: n " & n
    Exit Sub
Failed:
    Print "error " & Err & " at line " & Erl
    Resume Next
End Sub
