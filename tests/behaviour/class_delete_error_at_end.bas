' A Delete that stops on an error while the program is taken down after
' its run: the error is shown, nothing of it is left behind, and the run
' ends with the failure status after it.
Class Cnt
  Public N As Integer
End Class

Class Holder
  Public inner As Cnt
  Sub Delete()
    Print "delete holder " & inner.N
  End Sub
End Class

Dim keep As Holder

Sub Main()
  Set keep = New Holder
  Print "main ends"
End Sub
