' A Delete that stops on an error while the program is taken down after
' its run, for an object that a Static variable of a called Sub holds and
' one that a module variable holds: each error is shown, every Delete
' runs, and the run ends with the failure status after them.
Class Keeper
  Public Name As String
  Sub Delete()
    Print "delete " & Name
    Error 9
  End Sub
End Class

Class Quiet
  Sub Delete()
    Print "delete quiet"
  End Sub
End Class

Dim held As Keeper
Dim calm As Quiet

Sub Remember()
  Static kept As Keeper
  Set kept = New Keeper
  kept.Name = "static"
End Sub

Sub Main()
  Set held = New Keeper
  held.Name = "module"
  Set calm = New Quiet
  Remember
  Print "main ends"
End Sub
