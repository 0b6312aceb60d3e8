' Resume Next in a handler whose failing statement is the procedure's last
' one (its return, here converting a late-bound result) leaves the
' procedure with the error, as if no handler had taken it, instead of
' running the return again.
Class Shape
  Function Text() As Integer
    Text = 1
  End Function
End Class

Class Label As Shape
  Function Text() As String
    On Error GoTo Fixup
    Text = "abc"
    Exit Function
Fixup:
    Print "handler " & Err
    Resume Next
  End Function
End Class

Sub Main()
  Dim s As Shape, o As Object, n As Integer
  Set o = New Label
  Set s = o
  On Error GoTo Caught
  n = s.Text()
  Print "n = " & n
  Exit Sub
Caught:
  Print "caught " & Err
  Resume Done
Done:
End Sub
