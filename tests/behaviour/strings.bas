' Strings: concatenation, comparison, Len, Asc, Chr$, Val, fixed-length
' Strings and the text built-ins.
Sub Main()
  Dim a As String, b As String, f As String * 5
  a = "abc"
  b = a & "def" & 12 & "!"
  Print b & " " & Len(b)
  Print "compare: " & ("abc" < "abd") & " " & ("b" > "abc") & " " & (a = "abc") & " " & (a <> "ABC")
  Print "asc: " & Asc("A") & " chr: " & Chr$(66) & Chr$(67)
  Print "val: " & (Val("12.5") + 1) & " " & Val("  7x") & " " & Val("abc")
  f = "hi"
  Print "fixed: [" & f & "] " & Len(f)
  f = "toolongtext"
  Print "fixed cut: [" & f & "]"
  Print "empty: " & Len("") & " " & ("" = a)
  b = "  Hello World  "
  Print "Left$: " & Left$(b, 7) & "| Right$: " & Right$(b, 4) & "| Mid$: " & Mid$(b, 3, 5) & "| " & Mid$(b, 9) & "|"
  Print "InStr: " & InStr(b, "o") & " " & InStr(8, b, "o") & " " & InStr(b, "x")
  Print "LCase$: " & LCase$(b) & "| UCase$: " & UCase$(b) & "|"
  Print "Trim$: [" & Trim$(b) & "] [" & LTrim$(b) & "] [" & RTrim$(b) & "]"
  Print "Space$: [" & Space$(3) & "] String$: " & String$(4, "xyz") & " " & String$(3, 65) & " " & Len(String$(5, 0))
  Dim n As Variant, m As Variant
  n = Null
  m = 12345
  Print "Variant forms: " & Left("abc", 2) & " " & Mid(m, 2, 3) & " " & UCase(n) & "|" & Trim("  v  ") & "|"
End Sub
