' Date literals and Date arithmetic: a Date is a day count from 30 December
' 1899 with the time as its fraction; adding days keeps a Date.
Sub Main()
  Dim d As Variant, e As Variant, x As Double
  d = #1/15/2020#
  Print "literal: " & VarType(d) & " " & CDbl(d) & " " & Year(d) & " " & Month(d) & " " & Day(d)
  e = d + 1: Print "plus a day: " & VarType(e) & " " & CDbl(e) & " " & Day(e)
  e = d - 1.5: Print "minus a day and a half: " & VarType(e) & " " & CDbl(e) & " " & Day(e) & " " & Hour(e)
  e = d - #1/1/2020#: Print "Date minus Date: " & VarType(e) & " " & CDbl(e)
  e = d * 2: Print "Date times 2 is a Double: " & VarType(e) & " " & e
  e = d + CCur(1): Print "plus a Currency day: " & VarType(e) & " " & CDbl(e)
  e = -d: Print "negated: " & VarType(e) & " " & e
  x = d: Print "assigned to Double: " & x
  Print "compared: " & (d > #1/1/2020#) & " " & (d = #1/15/2020#) & " " & (d < 43845) & " " & (d = 43845) & " " & (d >= CVar(43845))
  d = #12/31/1899#: Print "day 1: " & CDbl(d)
  d = #12/30/1899#: Print "day 0: " & CDbl(d)
  d = #12/29/1899#: Print "day -1: " & CDbl(d)
  d = #3:30:00 PM#: Print "time only: " & CDbl(d) & " " & Hour(d) & " " & Minute(d)
  d = #1/15/2020 6:00:00 AM#: Print "date and time: " & CDbl(d) & " " & Hour(d)
  e = d: e = e + 0.25: Print "a quarter day later: " & Hour(e) & " " & Day(e)
  Print "Int and Fix keep the Date: " & CDbl(Int(d)) & " " & VarType(Int(d)) & " " & CDbl(Fix(d))
  e = CVDate(43845): Print "CVDate: " & VarType(e) & " " & CDbl(e) & " " & Month(e)
  Print "folded: " & CDbl(#1/15/2020# + 1) & " " & VarType(#1/15/2020# + 1) & " " & CDbl(#1/15/2020# - #1/1/2020#) & " " & CDbl(#3/1/2020# - #2/28/2020#)
End Sub
