' The statements that reach their routines through the general call:
' Print # and Input # on a file, and Assert, whose failure raises 17.
Sub Main()
  Dim a As String, n As Integer, x As Double, v As Variant, count As Integer
  Open "printed.txt" For Output As #1
  Print #1, "first"; 12; -3.5
  Print #1, "zone", "next"
  Print #1, Spc(2); "spaced"; Tab(12); "tabbed"
  Print #1, "13,2.5"
  Print #1, "no end";
  Print #1, " ended"
  Close #1

  Open "printed.txt" For Input As #1
  Do While Not Eof(1)
    Line Input #1, a
    count = count + 1
    Print count & " [" & a & "]"
  Loop
  Close #1

  Open "printed.txt" For Input As #1
  Line Input #1, a
  Line Input #1, a
  Line Input #1, a
  Input #1, n, x
  Print "input " & n & " " & x
  Close #1

  Open "values.txt" For Output As #2
  Write #2, "word", 42, 1.5
  Close #2
  Open "values.txt" For Input As #2
  Input #2, a, v, x
  Print "write/input [" & a & "] " & v & " " & TypeName(v) & " " & x
  Close #2

  ' Input # on a file opened for output is a bad file mode.
  On Error GoTo Failed
  Open "values.txt" For Output As #3
  Input #3, a
  Print "not reached"
Resumed:
  Close #3

  n = 3
  Assert n = 3
  Assert n > 0, n < 10
  Print "asserts held"
  On Error GoTo AssertFailed
  Assert n > 0, n > 5
  Print "not reached"
Done:
  Print "end"
  Exit Sub

Failed:
  Print "input error " & Err
  Resume Resumed
AssertFailed:
  Print "assert error " & Err
  Resume Done
End Sub
