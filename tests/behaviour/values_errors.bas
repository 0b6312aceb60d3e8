' Arithmetic errors: overflow is 6, underflow 8, division by zero 11 (0 / 0
' in floating point 6), an invalid power 5; the result is never stored.
Sub Main()
  Dim i As Integer, j As Integer, l As Long, m As Long, s As Single, d As Double, c As Currency, r As Variant
  On Error Resume Next
  i = -32768: j = -1
  Err = 0: r = i Mod j: Print "Integer min Mod -1: " & Err & " " & r
  Err = 0: r = i \ j: Print "Integer min \ -1 is a Long: " & Err & " " & r
  r = 0
  Err = 0: r = -i: Print "negate Integer min: " & Err & " " & r
  Err = 0: r = Abs(i): Print "Abs Integer min: " & Err & " " & r
  Err = 0: r = i * j: Print "Integer min * -1: " & Err & " " & r
  Err = 0: r = i / j: Print "Integer min / -1 is a Single: " & Err & " " & r
  i = 32767: j = 1
  Err = 0: i = i + j: Print "32767 + 1: " & Err & " " & i
  Err = 0: r = 32767 + j: Print "folded operand + 1: " & Err
  i = 300: Err = 0: i = i * 200: Print "300 * 200: " & Err & " " & i
  j = 0
  Err = 0: r = i Mod j: Print "Integer Mod 0: " & Err
  Err = 0: r = i \ j: Print "Integer \ 0: " & Err
  Err = 0: r = i / j: Print "Integer / 0: " & Err
  i = 0
  Err = 0: r = i / j: Print "Integer 0 / 0: " & Err
  Err = 0: r = i \ j: Print "Integer 0 \ 0: " & Err
  l = -2147483647: l = l - 1: m = -1
  Err = 0: r = l Mod m: Print "Long min Mod -1: " & Err & " " & r
  Err = 0: r = l \ m: Print "Long min \ -1: " & Err
  Err = 0: r = -l: Print "negate Long min: " & Err
  Err = 0: r = l - 1: Print "Long min - 1: " & Err
  l = 2147483647: Err = 0: l = l + 1: Print "Long max + 1: " & Err & " " & l
  m = 0: l = 0
  Err = 0: r = l / m: Print "Long 0 / 0 divides Doubles: " & Err
  Err = 0: r = l \ m: Print "Long 0 \ 0: " & Err
  d = 0
  Err = 0: r = d / d: Print "Double 0 / 0: " & Err
  Err = 0: r = 1 / d: Print "Double 1 / 0: " & Err
  Err = 0: r = 5.5 Mod d: Print "Double Mod 0: " & Err
  d = 1E+308
  Err = 0: r = d * 10: Print "Double overflow: " & Err
  d = 1E-308
  Err = 0: r = d / 1E+10: Print "Double underflow: " & Err
  s = 3E+38
  Err = 0: s = s * 10: Print "Single overflow: " & Err
  c = 0
  Err = 0: r = c / c: Print "Currency 0 / 0: " & Err
  Err = 0: r = 1@ / c: Print "Currency 1 / 0: " & Err
  Err = 0: r = c Mod c: Print "Currency Mod 0: " & Err
  c = 922337203685477@
  Err = 0: c = c + 1: Print "Currency max + 1: " & Err & " " & c
  Err = 0: c = c * 2: Print "Currency max * 2: " & Err
  Err = 0: i = 40000: Print "Integer = 40000: " & Err
  Err = 0: i = 32767.5: Print "Integer = 32767.5: " & Err & " " & i
  Err = 0: i = 32766.5: Print "Integer = 32766.5: " & Err & " " & i
  Err = 0: l = 2147483647.5: Print "Long = 2147483647.5: " & Err
  Err = 0: r = 2 ^ 1024: Print "2 ^ 1024: " & Err
  d = -8: i = 2
  Err = 0: r = d ^ 0.5: Print "(-8) ^ 0.5: " & Err
  Err = 0: r = 0 ^ -i: Print "0 ^ -2: " & Err
  Err = 0: r = d ^ (1 / 3): Print "(-8) ^ (1 / 3): " & Err
  Err = 0: r = CInt(32767.6): Print "CInt(32767.6): " & Err
  Err = 0: r = CLng(1E+10): Print "CLng(1E+10): " & Err
  Err = 0: r = CSng(1E+39): Print "CSng(1E+39): " & Err
  Err = 0: r = CSng(1E-39): Print "CSng(1E-39): " & Err
  Err = 0: r = CCur(1E+16): Print "CCur(1E+16): " & Err
End Sub
