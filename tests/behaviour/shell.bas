' Shell starts a program from the words of its command line, without a shell,
' and returns its process id; a program that is not there is named in the
' error.
Sub Try(commandLine As String, style As Integer)
  Dim pid As Long
  On Error GoTo Failed
  pid = Shell(commandLine, style)
  Print "'" & commandLine & "' started: " & (pid > 0)
  Exit Sub
Failed:
  Print "'" & commandLine & "': error " & Err
  Resume Done
Done:
End Sub

Sub Main()
  Print "default style started: " & (Shell("true") > 0)
  Try "true ""a;b""", 1
  Try "true", 0
  Try "true", 10
  Try "", 1
  Try " true", 1
  Try "tq5-no-such-program", 1
  Dim pid As Long
  pid = Shell("tq5-no-such-program ""a;b"" c", 1)
  Print "never shown"
End Sub
