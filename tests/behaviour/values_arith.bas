' Typed arithmetic of Integer, Long, Single, Double and Currency: the result
' types, precedence, integer division and Mod with their rounding, and the
' same expressions folded from constants and computed from variables.
Sub Main()
  Dim i As Integer, j As Integer, l As Long, m As Long
  Dim s As Single, d As Double, c As Currency, c2 As Currency
  i = 7: j = -2
  Print "int: " & (i + j) & " " & (i - j) & " " & (i * j) & " " & (i / j) & " " & (i \ j) & " " & (i Mod j) & " " & (-i Mod j) & " " & (i ^ j)
  Print "int folded: " & (7 + -2) & " " & (7 - -2) & " " & (7 * -2) & " " & (7 / -2) & " " & (7 \ -2) & " " & (7 Mod -2) & " " & (-7 Mod -2) & " " & (7 ^ -2)
  l = 100000: m = 3
  Print "long: " & (l + m) & " " & (l - m) & " " & (l * m) & " " & (l / m) & " " & (l \ m) & " " & (l Mod m)
  Print "long folded: " & (100000 + 3) & " " & (100000 - 3) & " " & (100000 * 3) & " " & (100000 / 3) & " " & (100000 \ 3) & " " & (100000 Mod 3)
  s = 2.5
  Print "single: " & (s + 1) & " " & (s * s) & " " & (s / 3) & " " & (s \ 1) & " " & (s Mod 2) & " " & (s ^ 2)
  Print "single folded: " & (2.5! + 1) & " " & (2.5! * 2.5!) & " " & (2.5! / 3) & " " & (2.5! \ 1) & " " & (2.5! Mod 2) & " " & (2.5! ^ 2)
  s = 0.1: d = 0.1
  Print "single precision: " & (0.1! * 3!) & " " & (s * 3) & " " & (0.1! + 0.1) & " " & (s + d)
  Print "double: " & (d + 0.2) & " " & (d * 3) & " " & (d / 3) & " " & (0.1 + 0.2) & " " & (0.1 * 3) & " " & (0.1 / 3)
  Print "integer / integer is single: " & (1 / 3) & " " & (i / 3) & " " & (2 / 3)
  d = 2.5: s = 3.5
  Print "\ and Mod round halves to even: " & (2.5 \ 1) & " " & (3.5 \ 1) & " " & (-2.5 \ 1) & " " & (7.5 Mod 2) & " " & (6.5 Mod 4) & " " & (-7.5 \ 2) & " " & (-8.5 Mod 3)
  Print "the same from variables: " & (d \ 1) & " " & (s \ 1) & " " & (-d \ 1) & " " & ((d + 5) Mod 2) & " " & ((d + 4) Mod 4) & " " & ((-d - 5) \ 2) & " " & ((-d - 6) Mod 3)
  i = -7: l = -7
  Print "negative division truncates: " & (i \ 2) & " " & (i Mod 2) & " " & (l \ 2) & " " & (l Mod -2) & " " & (-7 \ 2) & " " & (-7 Mod 2) & " " & (7 Mod -2)
  c = 1.0001: c2 = 3
  Print "currency: " & (c * c2) & " " & (1.0001@ * 3@) & " " & (c / c2) & " " & (1.0001@ / 3@) & " " & (c Mod c2) & " " & (7.5@ Mod 2) & " " & (-7@ Mod 2)
  c = 1.23456: d = 2.5: i = 7
  Print "currency mixes: " & c & " " & (c * 3) & " " & (c / 7) & " " & (c \ 1) & " " & (c + i) & " " & (c * d) & " " & (c + d)
  Print "power: " & (2 ^ 10) & " " & (2 ^ 0.5) & " " & (-8 ^ (1 / 3)) & " " & (2 ^ -1) & " " & (0 ^ 0) & " " & (10 ^ 15) & " " & (2! ^ 3!) & " " & ((-8) ^ 3)
  l = 100000: s = 3.5: d = 2.5: c = 1.23456
  Print "negation: " & (-i) & " " & (-l) & " " & (-s) & " " & (-d) & " " & (-c) & " " & -(-3)
  Print "precedence: " & (2 + 3 * 4) & " " & (2 ^ 3 ^ 2) & " " & (-2 ^ 2) & " " & (10 - 4 - 3) & " " & (12 / 2 / 3) & " " & (7 \ 2 * 3) & " " & (5 Mod 3 * 2) & " " & (1 + 7 Mod 4)
  Print "mixed types: " & (i + l) & " " & (i + s) & " " & (i + d) & " " & (l + c) & " " & (s + d) & " " & (16777217 + 1!)
  Print "result types: " & VarType(i + l) & " " & VarType(i * s) & " " & VarType(l * s) & " " & VarType(i / i) & " " & VarType(l / l) & " " & VarType(c / c) & " " & VarType(c * d) & " " & VarType(c + d) & " " & VarType(i \ i) & " " & VarType(s \ s) & " " & VarType(2 ^ 2) & " " & VarType(2! ^ 2!)
  Dim sc As Single, cc As Currency
  sc = 1.5: cc = 2
  Print "Single with Currency: " & (sc * cc) & " " & VarType(sc * cc) & " " & (sc + cc) & " " & VarType(sc + cc) & " " & (sc / cc) & " " & VarType(sc / cc) & " " & VarType(1.5! * 2@) & " " & VarType(1.5! + 2@) & " " & VarType(cc ^ 2) & " " & VarType(l Mod sc)
  i = -7: s = -3.5: cc = -2.5
  Print "Int and Fix: " & Int(i) & " " & VarType(Int(i)) & " " & Fix(l) & " " & VarType(Fix(l)) & " " & Int(i / 2) & " " & VarType(Int(i / 2)) & " " & Fix(s) & " " & Int(s) & " " & Int(cc) & " " & Fix(cc) & " " & VarType(Fix(cc)) & " " & Int(-7 / 2) & " " & Fix(-3.5!) & " " & Int(-2.5@)
  i = 7: s = 3.5
  Print "assigned to Double: " & AsDouble(1 / 3) & " " & AsDouble(s * 0.1) & " " & AsCurrency(1@ / 3@) & " " & AsLong(i / 2) & " " & AsLong(5 / 2)
End Sub

Function AsDouble(x As Double) As Double
  AsDouble = x
End Function

Function AsCurrency(x As Currency) As Currency
  AsCurrency = x
End Function

Function AsLong(x As Long) As Long
  AsLong = x
End Function
