' A call starts with no error handler, no Resume Next and no resume point
' of its own, whatever the call before left in the same place: after
' functions that set them and returned, an error in a function without a
' handler goes to the caller's handler, every time.

Function Skipping(x As Long) As Long
  On Error Resume Next
  Skipping = 100 \ x
  Skipping = Skipping + 1
End Function

Function Trapping(x As Long) As Long
  On Error GoTo Failed
  Trapping = 100 \ x
  Exit Function
Failed:
  Trapping = -1
  Exit Function
End Function

Function Unguarded(x As Long) As Long
  Unguarded = 100 \ x
  Unguarded = 7
End Function

' The function before Unguarded ran in the same place: Skipping (which set
' Resume Next) for first 1, else Trapping (which set a handler).
Function Attempt(x As Long, first As Integer) As String
  Dim before As Long
  On Error GoTo Caught
  If first = 1 Then before = Skipping(x) Else before = Trapping(x)
  Attempt = before & ", then returned " & Unguarded(x)
  Exit Function
Caught:
  Attempt = before & ", then caught " & Err
  Exit Function
End Function

Sub Main()
  Dim i As Long, first As Integer
  For i = 0 To 1
    first = 1
    Print "after Skipping(" & i & "): " & Attempt(i, first)
    first = 2
    Print "after Trapping(" & i & "): " & Attempt(i, first)
  Next i
End Sub
