' A Delete that stops on an error in the middle of the run: the error is
' shown, the program goes on after the Set that ran it, and the run ends
' with the failure status as an error in Main does.
Class Ticket
  Public Id As Integer
  Sub Delete()
    Print "delete"; Id
    Error 9
    Print "not reached"
  End Sub
End Class

Sub Main()
  Dim t As Ticket
  Set t = New Ticket
  t.Id = 4
  Set t = Nothing
  Print "after delete"
End Sub
