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
    MsgBox count & " [" & a & "]"
  Loop
  Close #1

  Open "printed.txt" For Input As #1
  Line Input #1, a
  Line Input #1, a
  Line Input #1, a
  Input #1, n, x
  MsgBox "input " & n & " " & x
  Close #1

  Open "values.txt" For Output As #2
  Write #2, "word", 42, 1.5
  Close #2
  Open "values.txt" For Input As #2
  Input #2, a, v, x
  MsgBox "write/input [" & a & "] " & v & " " & TypeName(v) & " " & x
  Close #2

  ' Input # on a file opened for output is a bad file mode.
  On Error GoTo Failed
  Open "values.txt" For Output As #3
  Input #3, a
  MsgBox "not reached"
Resumed:
  Close #3

  n = 3
  Assert n = 3
  Assert n > 0, n < 10
  MsgBox "asserts held"
  On Error GoTo AssertFailed
  Assert n > 0, n > 5
  MsgBox "not reached"
Done:
  MsgBox "end"
  Exit Sub

Failed:
  MsgBox "input error " & Err
  Resume Resumed
AssertFailed:
  MsgBox "assert error " & Err
  Resume Done
End Sub
