' Arithmetic errors: overflow is 6, underflow 8, division by zero 11 (0 / 0
' in floating point 6), an invalid power 5; the result is never stored.
Sub Main()
  Dim i As Integer, j As Integer, l As Long, m As Long, s As Single, d As Double, c As Currency, r As Variant
  On Error Resume Next
  i = -32768: j = -1
  Err = 0: r = i Mod j: MsgBox "Integer min Mod -1: " & Err & " " & r
  Err = 0: r = i \ j: MsgBox "Integer min \ -1 is a Long: " & Err & " " & r
  r = 0
  Err = 0: r = -i: MsgBox "negate Integer min: " & Err & " " & r
  Err = 0: r = Abs(i): MsgBox "Abs Integer min: " & Err & " " & r
  Err = 0: r = i * j: MsgBox "Integer min * -1: " & Err & " " & r
  Err = 0: r = i / j: MsgBox "Integer min / -1 is a Single: " & Err & " " & r
  i = 32767: j = 1
  Err = 0: i = i + j: MsgBox "32767 + 1: " & Err & " " & i
  Err = 0: r = 32767 + j: MsgBox "folded operand + 1: " & Err
  i = 300: Err = 0: i = i * 200: MsgBox "300 * 200: " & Err & " " & i
  j = 0
  Err = 0: r = i Mod j: MsgBox "Integer Mod 0: " & Err
  Err = 0: r = i \ j: MsgBox "Integer \ 0: " & Err
  Err = 0: r = i / j: MsgBox "Integer / 0: " & Err
  i = 0
  Err = 0: r = i / j: MsgBox "Integer 0 / 0: " & Err
  Err = 0: r = i \ j: MsgBox "Integer 0 \ 0: " & Err
  l = -2147483647: l = l - 1: m = -1
  Err = 0: r = l Mod m: MsgBox "Long min Mod -1: " & Err & " " & r
  Err = 0: r = l \ m: MsgBox "Long min \ -1: " & Err
  Err = 0: r = -l: MsgBox "negate Long min: " & Err
  Err = 0: r = l - 1: MsgBox "Long min - 1: " & Err
  l = 2147483647: Err = 0: l = l + 1: MsgBox "Long max + 1: " & Err & " " & l
  m = 0: l = 0
  Err = 0: r = l / m: MsgBox "Long 0 / 0 divides Doubles: " & Err
  Err = 0: r = l \ m: MsgBox "Long 0 \ 0: " & Err
  d = 0
  Err = 0: r = d / d: MsgBox "Double 0 / 0: " & Err
  Err = 0: r = 1 / d: MsgBox "Double 1 / 0: " & Err
  Err = 0: r = 5.5 Mod d: MsgBox "Double Mod 0: " & Err
  d = 1E+308
  Err = 0: r = d * 10: MsgBox "Double overflow: " & Err
  d = 1E-308
  Err = 0: r = d / 1E+10: MsgBox "Double underflow: " & Err
  s = 3E+38
  Err = 0: s = s * 10: MsgBox "Single overflow: " & Err
  c = 0
  Err = 0: r = c / c: MsgBox "Currency 0 / 0: " & Err
  Err = 0: r = 1@ / c: MsgBox "Currency 1 / 0: " & Err
  Err = 0: r = c Mod c: MsgBox "Currency Mod 0: " & Err
  c = 922337203685477@
  Err = 0: c = c + 1: MsgBox "Currency max + 1: " & Err & " " & c
  Err = 0: c = c * 2: MsgBox "Currency max * 2: " & Err
  Err = 0: i = 40000: MsgBox "Integer = 40000: " & Err
  Err = 0: i = 32767.5: MsgBox "Integer = 32767.5: " & Err & " " & i
  Err = 0: i = 32766.5: MsgBox "Integer = 32766.5: " & Err & " " & i
  Err = 0: l = 2147483647.5: MsgBox "Long = 2147483647.5: " & Err
  Err = 0: r = 2 ^ 1024: MsgBox "2 ^ 1024: " & Err
  d = -8: i = 2
  Err = 0: r = d ^ 0.5: MsgBox "(-8) ^ 0.5: " & Err
  Err = 0: r = 0 ^ -i: MsgBox "0 ^ -2: " & Err
  Err = 0: r = d ^ (1 / 3): MsgBox "(-8) ^ (1 / 3): " & Err
  Err = 0: r = CInt(32767.6): MsgBox "CInt(32767.6): " & Err
  Err = 0: r = CLng(1E+10): MsgBox "CLng(1E+10): " & Err
  Err = 0: r = CSng(1E+39): MsgBox "CSng(1E+39): " & Err
  Err = 0: r = CSng(1E-39): MsgBox "CSng(1E-39): " & Err
  Err = 0: r = CCur(1E+16): MsgBox "CCur(1E+16): " & Err
End Sub
