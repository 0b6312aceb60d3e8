' Deep recursion inside a nested run (a destructor, a constructor) raises
' error 28 in that run, which its caller can trap; the process goes on.
Function Deeper(n As Long) As Long
  Deeper = Deeper(n + 1) + 1
End Function

Class Falling
  Sub Delete()
    On Error GoTo Caught
    Deeper 0
    Exit Sub
Caught:
    MsgBox "destructor caught " & Err
    Exit Sub
  End Sub
End Class

Class Spiral
  Public Inner As Spiral
  Sub New()
    Set Inner = New Spiral
  End Sub
End Class

Sub Main()
  Dim f As Falling, s As Spiral
  Set f = New Falling
  Set f = Nothing
  MsgBox "after the destructor"
  On Error Resume Next
  Set s = New Spiral
  MsgBox "constructors without end: error " & Err
  MsgBox "end"
End Sub
