' Format writes a Single and a Double by one rule: written out in full,
' unless the number's text in its own precision has an exponent and no
' separator, which it keeps.
Sub Main()
  Dim s As Single, d As Double
  s = 1E+20: d = 1E+20
  Print "1E+20: Single " & Format(s, "0") & ", Double " & Format(d, "0") & ", with grouping " & Format(s, "#,##0") & " " & Format(d, "#,##0")
  s = 1.5E+20: d = 1.5E+20
  Print "1.5E+20: Single " & Format(s, "0") & ", Double " & Format(d, "0")
  s = 1E+7: d = 1E+15
  Print "past the digits: Single " & Format(s, "0") & ", Double " & Format(d, "0")
  s = 1234567: d = 123456789012345#
  Print "within the digits: Single " & Format(s, "0") & ", Double " & Format(d, "0")
  s = 12345678: d = 1234567890123456#
  Print "rounded: Single " & Format(s, "0") & ", Double " & Format(d, "0")
  s = -1E+20: d = -1E+20
  Print "negative: Single " & Format(s, "0") & ", Double " & Format(d, "0")
  Print "Str: " & Str$(CSng(1E+20)) & " " & Str$(1E+20)
End Sub
