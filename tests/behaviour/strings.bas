' Strings: concatenation, comparison, Len, Asc, Chr$, Val and fixed-length Strings.
Sub Main()
  Dim a As String, b As String, f As String * 5
  a = "abc"
  b = a & "def" & 12 & "!"
  MsgBox b & " " & Len(b)
  MsgBox "compare: " & ("abc" < "abd") & " " & ("b" > "abc") & " " & (a = "abc") & " " & (a <> "ABC")
  MsgBox "asc: " & Asc("A") & " chr: " & Chr$(66) & Chr$(67)
  MsgBox "val: " & (Val("12.5") + 1) & " " & Val("  7x") & " " & Val("abc")
  f = "hi"
  MsgBox "fixed: [" & f & "] " & Len(f)
  f = "toolongtext"
  MsgBox "fixed cut: [" & f & "]"
  MsgBox "empty: " & Len("") & " " & ("" = a)
End Sub
