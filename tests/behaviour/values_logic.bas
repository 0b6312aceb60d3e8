' Not, And, Or, Xor, Eqv and Imp: bitwise on Integers and Longs (True is
' -1), other numbers rounded to Long first, and Variants with Null and Empty.
Sub Main()
  Dim i As Integer, b1 As Integer, b2 As Integer, d As Double, c As Currency
  Dim v As Variant, w As Variant, n As Variant, e As Variant
  n = Null
  Print "folded: " & (5 And 3) & " " & (5 Or 3) & " " & (5 Xor 3) & " " & (5 Eqv 3) & " " & (5 Imp 3) & " " & (Not 5)
  i = 5: Print "computed: " & (i And 3) & " " & (i Or 3) & " " & (i Xor 3) & " " & (i Eqv 3) & " " & (i Imp 3) & " " & (Not i)
  Print "truth table folded: " & True & " " & False & " " & (True And False) & " " & (True Or False) & " " & (Not True) & " " & (True Xor True) & " " & (False Imp False) & " " & (True Eqv False) & " " & (True Imp False)
  b1 = True: b2 = False
  Print "truth table computed: " & (b1 And b2) & " " & (b1 Or b2) & " " & (Not b1) & " " & (b1 Xor b1) & " " & (b2 Imp b2) & " " & (b1 Eqv b2) & " " & (b1 Imp b2)
  Print "Longs: " & (&HFFFF0000 And &HFFFF&) & " " & (&H10000 Or 1) & " " & (Not 0&) & " " & (70000 Xor 70000) & " " & (&H7FFFFFFF Imp 0)
  Print "fractions round to Long: " & (2.5 And 7) & " " & (3.5 Or 0) & " " & (Not 2.5) & " " & (1.5@ And 3) & " " & (Not 1.5@)
  d = 2.5: c = 1.5
  Print "the same computed: " & (d And 7) & " " & (d + 1 Or 0) & " " & (Not d) & " " & (c And 3) & " " & (Not c)
  Print "result types: " & VarType(5 And 3) & " " & VarType(70000 And 3) & " " & VarType(2.5 And 7) & " " & VarType(1.5@ And 3) & " " & VarType(True And False) & " " & VarType(Not 1.5@)
  v = 5: w = 3
  Print "Variants: " & (v And w) & " " & (v Or w) & " " & (v Xor w) & " " & (v Eqv w) & " " & (v Imp w) & " " & (Not v)
  Print "Variant result types: " & VarType(v And w) & " " & VarType(Not v) & " " & VarType(Not e) & " " & (Not e)
  v = 2.5: Print "Variant fractions: " & (Not v) & " " & (v And 7) & " " & VarType(v And 7)
  Print "Empty: " & (e And e) & " " & VarType(e And e) & " " & (e Or 5) & " " & (e Eqv e) & " " & VarType(e Eqv e)
  Print "Null Or: " & (n Or 5) & " " & VarType(n Or 5) & " " & (n Or -1)
  Print "Null And: " & VarType(n And 5) & " " & VarType(n And 0) & " " & (n And e) & " " & VarType(n And e)
  Print "Null Imp: " & (n Imp 0) & " " & VarType(n Imp 0) & " " & (5 Imp n) & " " & VarType(e Imp n)
  Print "Null others: " & VarType(Not n) & " " & VarType(n Xor 1) & " " & VarType(n Eqv 1)
  If Not n Then Print "never" Else Print "Not Null tests false"
  If 5 And 2 Then Print "never" Else Print "5 And 2 is 0: bitwise, not logical"
  If Not 1 Then Print "Not 1 is -2, which tests true"
End Sub
