' A Date Variant becomes text one way, by whatever road: its date text
' (date, time, or both as it holds them), never its serial number.

Function Echo(s As String) As String
  Echo = s
End Function

Sub Main()
  Dim d As Variant, t As Variant, both As Variant, s As String
  d = CVDate("2024-03-05")
  t = CVDate("13:45:10")
  both = CVDate("2024-03-05 13:45:10")
  s = d
  Print "CStr: " & CStr(d) & " | " & CStr(t) & " | " & CStr(both)
  Print "assigned: " & s
  s = both
  Print "assigned: " & s
  Print "joined: " & d & "" & " | " & t
  Print "argument: " & Echo(CStr(both))
  Print "Str$: [" & Str$(d) & "]"
  Print "Format$ without a picture: " & Format$(both, "")
  Print "same: " & (CStr(both) = both & "") & " " & (CStr(both) = Format$(both, ""))
  Print "Print: "; d; " | "; t
  Print "serial: " & CDbl(d)
End Sub
