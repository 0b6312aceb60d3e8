' calls.bas - a loop calling a small Function with two arguments 15,000,000 times:
' s = Combine(s, i) for i = 1 To 15000000, Combine(a, b) = (a * 31 + b) Mod 1000003.
' Prints the final s. Long (32-bit): a * 31 + b stays below 46,000,000.

Function Combine(a As Long, b As Long) As Long
    Combine = (a * 31 + b) Mod 1000003
End Function

Sub Main()
    Dim n As Long
    Dim i As Long
    Dim s As Long
    n = 15000000
    s = 0
    For i = 1 To n
        s = Combine(s, i)
    Next i
    MsgBox "" & s
End Sub
