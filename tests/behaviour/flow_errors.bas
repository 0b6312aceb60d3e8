' Run-time errors across procedures: a callee's error taken by the caller's
' handler, Resume Next in loops, Err after Exit Sub and Exit Function, the
' Error statement with numbers of the program's own, errors in handlers.
Dim trace As String, depthReached As Long

Function Divide(a As Integer, b As Integer) As Integer
  Divide = a \ b
End Function

Function Outer(a As Integer, b As Integer) As Integer
  Outer = Divide(a, b) + 1
  trace = trace & "outer done;"
End Function

Sub HandledInside()
  On Error GoTo HandledInsideFailed
  Error 1001
  trace = trace & "not here;"
  Exit Sub
HandledInsideFailed:
  trace = trace & "inside " & Err & ";"
  Exit Sub
End Sub

Sub SkipsInside()
  On Error Resume Next
  Error 1002
  trace = trace & "skipped " & Err & ";"
End Sub

Function HandledFunction() As Integer
  On Error GoTo HandledFunctionFailed
  HandledFunction = 1 \ 0
  Exit Function
HandledFunctionFailed:
  HandledFunction = -Err
  Exit Function
End Function

Sub FailsInHandler()
  On Error GoTo FailsInHandlerFailed
  Error 1003
  Exit Sub
FailsInHandlerFailed:
  trace = trace & "handler " & Err & ";"
  Error 1004
End Sub

Sub ResumesInCallee()
  On Error GoTo ResumesInCalleeFailed
  Error 1005
  trace = trace & "after resume " & Err & ";"
  Exit Sub
ResumesInCalleeFailed:
  trace = trace & "callee " & Err & ";"
  Resume Next
End Sub

Sub TurnsOff()
  On Error GoTo 0
  Error 1006
End Sub

Sub Recurse(n As Integer)
  depthReached = n
  Recurse n + 1
End Sub

Sub Main()
  Dim i As Integer, n As Integer, failures As Integer, total As Long

  On Error GoTo Caught
  trace = ""
  i = Outer(6, 2)
  Print "no error: " & i & " " & trace
  trace = ""
  i = Outer(6, 0)
  Print "after the callee's error: " & i & " " & trace & " Err " & Err

  On Error Resume Next
  failures = 0
  total = 0
  For i = -1 To 3
    total = total + Divide(12, i)
    If Err <> 0 Then failures = failures + 1
    Err = 0
  Next i
  Print "Resume Next in a loop: " & total & " failures " & failures
  n = 0
  Do While n < 5
    n = n + 1
    Error 2000 + n
    total = Err
  Loop
  Print "Error in a Do loop: " & n & " Err " & Err & " last " & total

  On Error GoTo Caught
  trace = ""
  HandledInside
  Print "Err after a handler's Exit Sub: " & Err & " " & trace
  trace = ""
  SkipsInside
  Print "Err after Exit of a Resume Next Sub: " & Err & " " & trace
  Err = 0
  Print "Err after a handler's Exit Function: " & HandledFunction() & " " & Err
  trace = ""
  FailsInHandler
  Print "error inside a callee's handler: " & trace
  trace = ""
  ResumesInCallee
  Print "Resume Next in a callee: " & trace & " Err " & Err
  TurnsOff
  Print "callee without handler: Err " & Err

  On Error GoTo Retry
  n = 0
  For i = 1 To 3
    n = n + 10 \ (i - 2) + i
  Next i
  Print "handler with Resume Next in a For: " & n & " " & i

  On Error GoTo Caught
  Recurse 1
  Print "deepest call: " & depthReached
  Exit Sub

Caught:
  Print "caught " & Err
  Resume Next
Retry:
  Print "retry " & Err & " at i = " & i
  Resume Next
End Sub
