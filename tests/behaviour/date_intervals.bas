' DateAdd, DateDiff and DatePart with each interval word, DateValue and
' TimeValue; bad interval words and results outside the years 100 to 9999.
Function Tried(ByVal what As String) As String
  On Error GoTo Failed
  Select Case what
    Case "D": Tried = DateAdd("D", 1, #1/1/2000#)
    Case "yyyy+": Tried = DateAdd("yyyy", 1, #12/31/9999#)
    Case "d-": Tried = DateAdd("d", -1, #1/1/100#)
    Case "m+": Tried = DateAdd("m", 120000, #1/1/2000#)
    Case "s range": Tried = DateDiff("s", #1/1/100#, #12/31/9999#)
    Case "DateValue": Tried = DateValue("abc")
    Case "TimeValue": Tried = TimeValue("25:00")
  End Select
  Exit Function
Failed:
  Tried = "error " & Err
  Resume Done
Done:
End Function

Sub Main()
  Print "m +1 from Jan 31: " & DateAdd("m", 1, #1/31/2000#)
  Print "m -13 from Jan 15: " & DateAdd("m", -13, #1/15/2000#)
  Print "q +1 from Nov 30: " & DateAdd("q", 1, #11/30/1999#)
  Print "yyyy +1 from Feb 29: " & DateAdd("yyyy", 1, #2/29/2000#)
  Print "w +1, d +1, y +1, ww +1: " & DateAdd("w", 1, #1/1/2000#) & " " & DateAdd("d", 1, #1/1/2000#) & " " & DateAdd("y", 1, #1/1/2000#) & " " & DateAdd("ww", 1, #1/1/2000#)
  Print "d -1 keeps the time: " & DateAdd("d", -1, #1/1/2000 6:30:00 PM#)
  Print "h, n, s: " & DateAdd("h", 25, #1/1/2000#) & " / " & DateAdd("n", -1, #1/1/2000#) & " / " & DateAdd("s", 90, #1/1/2000#)
  Print "VarType: " & VarType(DateAdd("d", 1, 0)) & " " & VarType(DateDiff("yyyy", 0, 1)) & " " & VarType(DateDiff("d", 0, 1)) & " " & VarType(DatePart("d", 0))
  Print "Null: " & IsNull(DateAdd("d", 1, Null)) & " " & IsNull(DateDiff("d", Null, 1)) & " " & IsNull(DatePart("d", Null))
  Print "from text: " & DateAdd("d", 1, "1/31/2000") & " " & DatePart("m", "March 5, 2001")

  Print "DateDiff yyyy, d across New Year: " & DateDiff("yyyy", #12/31/1999#, #1/1/2000#) & " " & DateDiff("d", #12/31/1999#, #1/1/2000#)
  Print "DateDiff ww, w Saturday to Sunday: " & DateDiff("ww", #1/1/2000#, #1/2/2000#) & " " & DateDiff("w", #1/1/2000#, #1/2/2000#)
  Print "DateDiff q, m: " & DateDiff("q", #12/31/1999#, #1/1/2000#) & " " & DateDiff("m", #1/31/2000#, #3/1/2000#)
  Print "DateDiff backwards: " & DateDiff("d", #1/10/2000#, #1/1/2000#) & " " & DateDiff("m", #3/1/2000#, #1/31/2000#)
  Print "DateDiff h, n, s: " & DateDiff("h", #1/1/2000 11:59:59 PM#, #1/2/2000#) & " " & DateDiff("n", #1/1/2000#, #1/1/2000 1:30:00 AM#) & " " & DateDiff("s", #1/1/2000#, #1/2/2000#)
  Print "DateDiff w over the whole range: " & DateDiff("w", #1/1/100#, #12/31/9999#) & " " & VarType(DateDiff("w", #1/1/100#, #12/31/9999#))

  Print "DatePart of 2000-01-01 18:30:15: " & DatePart("yyyy", #1/1/2000 6:30:15 PM#) & " " & DatePart("q", #1/1/2000 6:30:15 PM#) & " " & DatePart("m", #1/1/2000 6:30:15 PM#) & " " & DatePart("y", #1/1/2000 6:30:15 PM#) & " " & DatePart("d", #1/1/2000 6:30:15 PM#) & " " & DatePart("w", #1/1/2000 6:30:15 PM#) & " " & DatePart("ww", #1/1/2000 6:30:15 PM#) & " " & DatePart("h", #1/1/2000 6:30:15 PM#) & " " & DatePart("n", #1/1/2000 6:30:15 PM#) & " " & DatePart("s", #1/1/2000 6:30:15 PM#)
  Print "DatePart ww of Jan 2 and Dec 31 2000: " & DatePart("ww", #1/2/2000#) & " " & DatePart("ww", #12/31/2000#)
  Print "DatePart q and y of Dec 31 2000: " & DatePart("q", #12/31/2000#) & " " & DatePart("y", #12/31/2000#)

  Print "DateValue: " & CDbl(DateValue("1/2/2000 10:30")) & " " & VarType(DateValue("1/2/2000"))
  Print "TimeValue: " & CDbl(TimeValue("10:30")) & " " & TimeValue("1/2/2000 6:00 PM")

  Print "DateAdd ""D"": " & Tried("D")
  Print "past 9999: " & Tried("yyyy+")
  Print "before 100: " & Tried("d-")
  Print "months far out: " & Tried("m+")
  Print "seconds beyond Long: " & Tried("s range")
  Print "DateValue(""abc""): " & Tried("DateValue")
  Print "TimeValue(""25:00""): " & Tried("TimeValue")
End Sub
