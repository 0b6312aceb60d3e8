' A returning procedure hands its Err back to its caller, whichever road the
' call took (a plain module procedure's, a class method's, one whose locals
' hold a String to clear at its return) and after an earlier call whose handler
' mended the fault and retried it. A name alone before ":" at a line's start
' is a label, not a call: "Quiet: Print Err" calls nothing.

Dim divisor As Long

Class Probe
  Public Sub Quiet()
    On Error Resume Next
    Error 13
  End Sub
End Class

Function Retry(x As Long) As Long
  On Error GoTo FixIt
  Retry = x \ divisor
  Exit Function
FixIt:
  divisor = 2
  Resume
End Function

Sub Quiet(): On Error Resume Next: Error 13: End Sub

Sub QuietText(label As String)
  On Error Resume Next
  Error 13
  Print "in " & label & ": " & Err
End Sub

Sub QuietAfterErrorLine()
  On Error Resume Next
10 Error 11
End Sub

Sub Main()
  Dim d As Long, p As Probe
  Set p = New Probe
  d = Retry(10)
  Print "retried: " & d & ", Err " & Err
  Quiet
  Print "plain procedure: " & Err
  Err = 0
  p.Quiet
  Print "class method: " & Err
  Err = 0
  QuietText "String local"
  Print "after String local: " & Err
  Err = 0
  QuietAfterErrorLine
  Print "numbered line: " & Err & " at " & Erl
  Err = 0
  d = Retry(12)
  Quiet: Print "label, not a call: " & Err
  For d = 1 To 3
    Err = 0
    Quiet
    Print "round " & d & ": " & Err
  Next d
End Sub
