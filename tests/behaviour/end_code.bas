' End with a code finishes the run with that code as the exit code; it is
' not a run-time error, whatever the number.
Sub Finish()
  MsgBox "ending with 5"
  End 5
  MsgBox "never shown"
End Sub

Sub Main()
  Finish
  MsgBox "never shown either"
End Sub
