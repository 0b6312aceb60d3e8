' A Public Const written inside a procedure is a constant of the whole
' program, seen by the other procedures and files; the program's image
' holds it as the compile made it, and archives again to the same bytes.
Sub Setup()
  Public Const Limit = 3
  Public Const Greeting = "hello"
  Print Greeting; Limit
End Sub

Sub Main()
  Dim i As Integer
  Setup
  For i = 1 To Limit
    Print Greeting & " " & i
  Next
  Print Shout()
End Sub
