' End with a code finishes the run with that code as the exit code; it is
' not a run-time error, whatever the number.
Sub Finish()
  Print "ending with 5"
  End 5
  Print "never shown"
End Sub

Sub Main()
  Finish
  Print "never shown either"
End Sub
