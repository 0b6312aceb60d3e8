' Format and Str$: number, date and text pictures, named formats and the
' choice of section; pictures that do not compile raise 5. Format without a
' picture uses "General Number", so a Date shows its default picture only
' with an empty picture.
Function Tried(ByVal value As Variant, ByVal picture As String) As String
  On Error GoTo Failed
  Tried = Format(value, picture)
  Exit Function
Failed:
  Tried = "error " & Err
  Resume Done
Done:
End Function

Sub Main()
  Dim d As Variant, n As Double, c As Currency, i As Integer, s As String
  Print "Str$: [" & Str$(5) & "] [" & Str$(-5) & "] [" & Str$(1.5) & "] [" & Str(Empty) & "]"
  Print "numbers: " & Format(1234567.891, "#,#.##") & " " & Format(0.5, "#.##") & " " & Format(0.5, "0.00") & " " & Format(5, "000") & " " & Format(1234567, "#,,") & " " & Format(0.256, "0%") & " " & Format(2.5, "0")
  Print "scientific: " & Format(1234.5, "0.00E+00") & " " & Format(1234.5, "0.00E-00") & " " & Format(0.0123, "0.00E+00")
  Print "sections: " & Format(-5, "0;(0)") & " " & Format(-5, "0") & " " & Format(0, "up;lo;zero") & " " & Format(-1, "up;lo") & " " & Format(-1, "a;;c") & " [" & Format(Null, "x") & "] " & Format(Null, "x;y;z;N")
  Print "named: " & Format(1, "Yes/No") & " " & Format(0, "On/Off") & " " & Format(1234.5, "Currency") & " " & Format(-2, "Currency") & " " & Format(1234.567, "Standard") & " " & Format(0.256, "Percent")
  c = 1234.5678: i = -7: n = 1 / 3
  Print "typed: " & Format(c, "#,0.00") & " " & Format(i, "0.0") & " " & Format$(n, "0.000") & " " & Format(n)
  d = #1/2/2000 1:05:09 PM#
  Print "dates: " & Format(d, "") & " | " & Format(d) & " | " & Format(d, "dddd, mmmm d, yyyy") & " | " & Format(d, "ddd mmm yy") & " | " & Format(d, "h:nn:ss AM/PM") & " | " & Format(d, "hh:mm") & " | " & Format(d, "h a/p")
  Print "named dates: " & Format(d, "Long Date") & " | " & Format(d, "Short Date") & " | " & Format(d, "Medium Time") & " | " & Format(d, "General Date")
  Print "date text: " & Format("1/2/2000", "yyyy-mm-dd") & " " & Format("12", "0.00") & " " & Format("abc", "0.00")
  Print "text: [" & Format("abc", "@@@@@") & "] [" & Format("abc", "!@@@@@") & "] [" & Format("abcdef", "@@@") & "] [" & Format("ab", ">@@") & "] [" & Format("", "@;empty") & "] [" & Format(5, "@@@") & "]"
  s = Format$(42, "\#0")
  Print "escaped: " & s
  Print "open quote: " & Tried(5, "0""")
  Print "exponent without sign: " & Tried(5, "0E5")
  Print "date token in a number: " & Tried(5, "0 d")
  Print "Str$ of Null: " & Tried(Null, Chr$(127))
  Print "an error value: " & Tried(CVErr(5), "0")
End Sub
