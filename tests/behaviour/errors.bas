' On Error with Resume, Resume Next and Resume label; Err and Erl; GoSub and Return.
Function SafeDivide(a As Integer, b As Integer) As Integer
  On Error GoTo Failed
  SafeDivide = a \ b
  Exit Function
Failed:
  Print "caught " & Err & " at " & Erl
  SafeDivide = -1
  Resume Done
Done:
End Function

Sub Main()
  Dim i As Integer, tries As Integer, text As String
  Print "8 \ 2 = " & SafeDivide(8, 2)
  Print "8 \ 0 = " & SafeDivide(8, 0)

  On Error Resume Next
  i = 1 \ 0
  Print "skipped, Err = " & Err
  Err = 0
  Print "cleared, Err = " & Err

  On Error GoTo Retry
  tries = 0
  i = 0
  i = 10 \ i
  Print "retried " & tries & " time, i = " & i

  On Error GoTo Skip
  i = 1 \ 0
  Print "resumed at the next statement"

  On Error GoTo 0
  GoSub Twice
  GoSub Twice
  Print "after GoSub: " & text
  Exit Sub

Retry:
  tries = tries + 1
  i = 5
  Resume

Skip:
  Print "handler: error " & Err
  Resume Next

Twice:
  text = text & "x"
  Return
End Sub
