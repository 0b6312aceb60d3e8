' Every call starts with its locals empty, whatever the call before left
' in the same place, for frames of every size; number results of Integer,
' Long, Single, Currency and Double functions reach the caller whole, also
' from a function whose String local is cleared as it returns, and number
' arguments passed by reference as expressions keep their values across
' nested calls.

Function Small(seed As Long) As Long
  Dim a As Long
  Small = a
  a = seed
End Function

Function Pair(seed As Long) As Long
  Dim a As Long, b As Long, c As Double
  Pair = a + b + c
  a = seed: b = seed: c = seed
End Function

Function Middle(seed As Double) As Double
  Dim a As Double, b As Double, c As Double, d As Double, e As Double
  Middle = a + b + c + d + e
  a = seed: b = seed: c = seed: d = seed: e = seed
End Function

Function Large(seed As Double) As Double
  Dim a1 As Double, a2 As Double, a3 As Double, a4 As Double, a5 As Double
  Dim a6 As Double, a7 As Double, a8 As Double, a9 As Double, a10 As Double
  Dim a11 As Double, a12 As Double, a13 As Double, a14 As Double, a15 As Double
  Dim a16 As Double, a17 As Double, a18 As Double, a19 As Double, a20 As Double
  Large = a1 + a5 + a10 + a15 + a20
  a1 = seed: a5 = seed: a10 = seed: a15 = seed: a20 = seed
End Function

Function Texted(n As Integer) As Integer
  Dim s As String
  s = String$(n, "x")
  Texted = Len(s) * 2
End Function

Function Halves(x As Double) As Double
  Halves = x / 2
End Function

Function Thirds(x As Single) As Single
  Dim i As Integer
  i = 3
  Thirds = x / i
End Function

Function Cents(x As Currency) As Currency
  Cents = x / 100
End Function

Function Small16(x As Integer) As Integer
  Dim d As Double, k As Long
  Small16 = x * 2
End Function

Function Sum3(a As Long, b As Long, c As Long) As Long
  If a > 0 Then
    Sum3 = a + b + c + Sum3(a - 1, b * 2, c + 1)
  Else
    Sum3 = b + c
  End If
End Function

Sub Main()
  Dim i As Integer, total As Double
  For i = 1 To 3
    total = total + Small(i * 1000) + Pair(i * 10) + Middle(i * 1.5) + Large(i * 2.25)
  Next i
  Print "leftovers: " & total
  Print "Texted: " & Texted(7) + Texted(-0 + 3)
  Print "Halves: " & Halves(Halves(9))
  Print "Thirds: " & Thirds(Thirds(27)) & ", Cents: " & Cents(Cents(123456789)) & ", Small16: " & Small16(Small16(-300))
  Print "Sum3: " & Sum3(4, 1 + 0, 10 - 9)
End Sub
