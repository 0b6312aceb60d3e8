' The Print statement writes to the console through the "Print" service
' that the host publishes on its code adapter: items joined by ";", zones
' by ",", Spc and Tab, numbers with their sign blank, a trailing ";" that
' keeps the line open, and one statement run many times.
Sub Main()
  Print "Hello"; 42, "x"
  Print
  Dim i As Integer
  For i = 1 To 3
    Print "line"; i; "-"; i * 2.5
  Next
  Print "no end ";
  Print "joined"
  Print Spc(2); "spc"; Tab(2); "tab"
  Print -7; 1.5
  MsgBox "after the prints"
End Sub
