' Deep recursion inside a nested run (here a destructor) raises error 28
' in that run, where its handler takes it; the process goes on.
Function Deeper(n As Long) As Long
  Deeper = Deeper(n + 1) + 1
End Function

Class Falling
  Sub Delete()
    On Error GoTo Caught
    Deeper 0
    Exit Sub
Caught:
    Print "destructor caught " & Err
    Exit Sub
  End Sub
End Class

Sub Main()
  Dim f As Falling
  Set f = New Falling
  Set f = Nothing
  Print "after the destructor"
  Print "end"
End Sub
