' Every routine that reads a time of day reads it by one rule: rounded to
' the nearest second, half a second up, but never past the day's last
' second, which stays in its day.
Sub Show(label As String, midnight As Variant, t As Variant)
  Print label & ": Format " & Format(t, "hh:nn:ss") & ", Hour " & Hour(t) & ", Minute " & Minute(t) & ", Second " & Second(t)
  Print "  DatePart h " & DatePart("h", t) & ", n " & DatePart("n", t) & ", s " & DatePart("s", t)
  Print "  DateDiff from midnight h " & DateDiff("h", midnight, t) & ", n " & DateDiff("n", midnight, t) & ", s " & DateDiff("s", midnight, t)
  Print "  day " & Format(t, "yyyy-mm-dd") & ", DatePart d " & DatePart("d", t)
End Sub

Sub Main()
  Dim midnight As Variant, t As Variant
  midnight = #1/15/2000#
  t = midnight + (TimeSerial(11, 59, 59) + 0.7 / 86400)
  Show "11:59:59.7", midnight, t
  t = midnight + (TimeSerial(23, 59, 58) + 0.7 / 86400)
  Show "23:59:58.7", midnight, t
  t = midnight + (TimeSerial(23, 59, 59) + 0.7 / 86400)
  Show "23:59:59.7", midnight, t
  t = midnight + 0.6 / 86400 + TimeSerial(0, 0, 59)
  Show "00:00:59.6", midnight, t
  t = midnight + (TimeSerial(10, 30, 0) + 0.4 / 86400)
  Show "10:30:00.4", midnight, t
  t = midnight + (TimeSerial(11, 59, 59) + 0.7 / 86400)
  Open "time.txt" For Output As #1
  Write #1, t
  Close #1
  Open "time.txt" For Input As #1
  Dim text As String
  Line Input #1, text
  Close #1
  Kill "time.txt"
  Print "Write # " & text
End Sub
