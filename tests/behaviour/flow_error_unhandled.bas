' An error no handler takes, raised with a number of the program's own inside
' a callee's handler, after an outer handler resumed: the report names the
' procedure and line where it was raised, and the run stops.
Sub Inner(n As Integer)
  On Error GoTo Failed
  Error n
  Exit Sub
Failed:
  Print "Inner handles " & Err
  Error n + 1
End Sub

Sub Middle()
  On Error GoTo 0
  Inner 800
  Print "never shown"
End Sub

Sub Main()
  On Error Resume Next
  Inner 700
  Print "Main resumed, Err " & Err
  On Error GoTo 0
  Middle
  Print "never shown"
End Sub
