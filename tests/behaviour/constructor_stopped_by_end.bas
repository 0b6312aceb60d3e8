' End inside a constructor ends the run; the instance the constructor made
' is not left behind (its memory is freed; its destructor runs as the
' destructors of the ended procedures' objects run).
Class Stopper
  Sub New()
    Print "constructing"
    End
  End Sub
  Sub Delete()
    Print "delete stopper"
  End Sub
End Class

Sub Main()
  Dim s As Stopper
  Set s = New Stopper
  Print "never"
End Sub
