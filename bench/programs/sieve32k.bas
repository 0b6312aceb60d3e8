' sieve32k.bas - sieve of Eratosthenes up to 32,000, repeated 375 times;
' prints the number of primes found by the last repetition (= 3432).
' Array subscripts of this dialect are Integer (16-bit), so the sieve stays
' below 32,768 and is repeated instead.

Sub Main()
    Dim n As Long
    Dim r As Long
    Dim rep As Long
    Dim i As Long
    Dim j As Long
    Dim primes As Long
    Dim flags() As Integer

    n = 32000
    r = 375
    ReDim flags(n)
    primes = 0
    For rep = 1 To r
        For i = 2 To n
            flags(i) = 1
        Next i
        i = 2
        Do While i * i <= n
            If flags(i) = 1 Then
                For j = i * i To n Step i
                    flags(j) = 0
                Next j
            End If
            i = i + 1
        Loop
        primes = 0
        For i = 2 To n
            If flags(i) = 1 Then primes = primes + 1
        Next i
    Next rep
    MsgBox "" & primes
End Sub
