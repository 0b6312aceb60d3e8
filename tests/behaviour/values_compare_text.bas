' Option Compare Text: String and Variant comparisons and Select Case ignore
' case.
Option Compare Text
Sub Main()
  Dim a As String, b As String, v As Variant, w As Variant
  a = "ab": b = "B"
  Print "Strings: " & (a < b) & " " & (a > b) & " " & (a = "AB") & " " & (a <> "aB") & " " & ("Zeta" > "alpha")
  Print "constants: " & ("ab" < "B") & " " & ("abc" = "ABC") & " " & ("a" <> "A") & " " & ("abc" < "ABD")
  v = "HeLLo": w = "hello"
  Print "Variants: " & (v = w) & " " & (v = "HELLO") & " " & ("hello" = v) & " " & (v < "HELLP") & " " & (v > w)
  a = "x" & Chr$(0) & "a": b = "X" & Chr$(0) & "b": v = a: w = b
  Print "past a NUL: " & (a = b) & " " & (v = w) & " " & (a < b) & " " & (v < w) & " " & (a > "x") & " " & (v > "x") & " " & (v = "X" & Chr$(0) & "A")
  a = "ab": b = "B"
  Print "built-in results: " & (Mid$(a, 1, 1) = "A") & " " & (LCase$(b) = "B") & " " & (Left$("abc", 2) < "AC") & " " & (UCase$("m") > "l") & " " & (Mid$(a, 2, 1) <> "B")
  Select Case a
    Case "AB": Print "Select Case ignores case"
    Case Else: Print "never"
  End Select
  Select Case "M"
    Case "a" To "l": Print "never"
    Case "l" To "n": Print "a Case range ignores case"
  End Select
End Sub
