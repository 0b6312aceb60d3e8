' A warning (a string constant not terminated at the end of its line) is
' reported, and the program compiles and runs.
Sub Main()
  Dim s As String
  s = "abc
  Print s & "|"
End Sub
