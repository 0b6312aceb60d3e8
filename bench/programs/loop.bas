' loop.bas - nested integer-arithmetic loops; prints the sum of (i * j) Mod 7
' for i, j = 1 To 7000 (= 126000000).
' Long (32-bit) throughout: i * j reaches 49,000,000 and the sum 126,000,000,
' both far beyond Integer (16-bit).

Sub Main()
    Dim m As Long
    Dim i As Long
    Dim j As Long
    Dim s As Long
    m = 7000
    s = 0
    For i = 1 To m
        For j = 1 To m
            s = s + ((i * j) Mod 7)
        Next j
    Next i
    MsgBox "" & s
End Sub
