' A label name belongs to the one procedure of its file that used it
' first: an ErrHandler: in a second procedure is refused, and the message
' names the label and the procedure that holds it.
Sub SaveTotals()
  On Error GoTo ErrHandler
  Print "saving"
  Exit Sub
ErrHandler:
  Resume Next
End Sub

Sub ReadTotals()
  On Error GoTo ErrHandler
  Print "reading"
  Exit Sub
ErrHandler:
  Resume Next
End Sub

Sub Main()
  SaveTotals
  ReadTotals
End Sub
