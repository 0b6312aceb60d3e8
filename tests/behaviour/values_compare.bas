' Comparisons: numbers of mixed types, Strings by their bytes, Variants of
' mixed types (text above every number), Null and Empty, and the truth of a
' Variant in a condition. True is -1 and False 0.
Sub Main()
  Dim a As String, b As String, v As Variant, w As Variant, n As Variant, e As Variant
  Dim i As Integer, d As Double, s As Single
  n = Null
  a = "ab": b = "B"
  Print "binary text: " & (a < b) & " " & ("ab" < "B") & " " & (a > b) & " " & ("a" < "ab") & " " & ("" < "a") & " " & ("abc" = "ABC") & " " & ("a" <> "A")
  a = "abc": b = "abd"
  Print "text variables: " & (a < b) & " " & (a <= b) & " " & (a > b) & " " & (a >= b) & " " & (a = b) & " " & (a <> b)
  Print "text folded: " & ("abc" < "abd") & " " & ("abc" <= "abd") & " " & ("abc" > "abd") & " " & ("abc" >= "abd") & " " & ("abc" = "abd") & " " & ("abc" <> "abd")
  Print "numbers: " & (1 < 2) & " " & (2 <= 2) & " " & (3 > 2.5) & " " & (1 = 1#) & " " & (1 <> 1.0000001) & " " & (-1 < 0) & " " & (2.5@ = 2.5)
  i = 1: d = 1.0000001: s = 0.1
  Print "mixed numbers: " & (i < d) & " " & (i = d) & " " & (s = 0.1) & " " & (0.1! = 0.1) & " " & (s < 0.1)
  d = 0.1
  Print "Single against Double rounds the Double: " & (s = d) & " " & (d = s) & " " & (s < d) & " " & (s > d)
  Select Case d
    Case s: Print "Case of a Single item rounds the Double operand"
    Case Else: Print "never"
  End Select
  v = 5: w = "5"
  Print "number and text: " & (v = w) & " " & (v < w) & " " & (v > w)
  v = "abc": w = 1000: Print "text above numbers: " & (v > w) & " " & (v < w) & " " & (w < v) & " " & (v = w)
  v = "10": w = 9: Print "numeric text is still text: " & (v > w) & " " & (v < w)
  v = "10": w = "9": Print "two texts: " & (v > w) & " " & (v < w)
  v = 2: w = 10: Print "two numbers: " & (v < w) & " " & (v > w)
  v = 2.5: w = 2.5@: Print "Double and Currency: " & (v = w) & " " & (v < w)
  v = 1E+20: w = CCur(1): Print "Double beyond Currency: " & (v > w) & " " & (w < v)
  v = CSng(0.1): w = 0.1: Print "Single and Double Variants: " & (v = w)
  v = "abc": Print "Variant and text constant: " & (v = "abc") & " " & (v = "ABC") & " " & (v < "b") & " " & ("abc" = v)
  v = 10: Print "Variant and number constant: " & (v = 10) & " " & (v < 9) & " " & (10 = v) & " " & (9 < v) & " " & (v = 10.5) & " " & (v < 10.5)
  Print "Null compares to Null: " & VarType(v = n) & " " & VarType(n = n) & " " & VarType(n < 1) & " " & VarType(e = n) & " [" & (n = 1) & "]"
  Print "Empty is 0 and empty text: " & (e = 0) & " " & (e = "") & " " & (e < 1) & " " & (e > -1) & " " & (e = e) & " " & VarType(e = e)
  If n = 1 Then Print "never" Else Print "a Null comparison is not true"
  If Not (n = 1) Then Print "never" Else Print "nor is its negation"
  If n Then Print "never" Else Print "Null tests false"
  If e Then Print "never" Else Print "Empty tests false"
  v = "0": If v Then Print "never" Else Print "the text 0 tests false"
  v = " 1 ": If v Then Print "the text 1 tests true"
  v = 0.5: If v Then Print "a fraction tests true"
  Print "chained: " & (1 < 2 < 3) & " " & (3 > 2 > 1) & " " & (1 = 1 = -1)
End Sub
