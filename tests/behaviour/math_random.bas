' The mathematical built-ins and their bounds; Rnd after Randomize gives a
' pinned sequence.
Sub Try(name As String, x As Double)
  Dim y As Double
  On Error GoTo Refused
  Select Case name
    Case "Exp": y = Exp(x)
    Case "Log": y = Log(x)
    Case "Sqr": y = Sqr(x)
    Case "Cos": y = Cos(x)
    Case "Sin": y = Sin(x)
  End Select
  Print name & "(" & x & ") = " & y
  Exit Sub
Refused:
  Print name & "(" & x & "): error " & Err
  Resume Done
Done:
End Sub

Sub Main()
  Print "Sqr(2.25) = " & Sqr(2.25) & ", Atn(1) * 4 = " & Atn(1) * 4 & ", Exp(0) = " & Exp(0)
  Try "Exp", 710
  Try "Log", 0
  Try "Sqr", -1
  Try "Cos", -2147483648#
  Try "Sin", -2147483648#
  Try "Sin", 2147483648#
  Dim i As Integer, drawn As String
  Randomize 42
  For i = 1 To 4
    drawn = drawn & " " & Int(Rnd * 1000000)
  Next
  Print "after Randomize 42:" & drawn
  Print "Rnd(0) repeats: " & (Rnd(0) = Rnd(0)) & ", Rnd(-1) repeats: " & (Rnd(-1) = Rnd(-1))
  Randomize 42
  Print "again: " & Int(Rnd * 1000000)
End Sub
