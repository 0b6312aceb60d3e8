' A constructor that an error no handler takes stops lets go of the
' instance it made, as an abandoned object goes: its destructor runs once
' and its memory is freed. Recursion through constructors ends in 28 and
' every instance made on the way is destroyed.
Dim made As Long, deleted As Long

Class Failing
  Sub New()
    Dim z As Integer
    Print "constructing"
    z = 1 \ z
  End Sub
  Sub Delete()
    Print "delete failing"
  End Sub
End Class

Class Spiral
  Public Inner As Object
  Sub New()
    made = made + 1
    Set Inner = New Spiral
  End Sub
  Sub Delete()
    deleted = deleted + 1
  End Sub
End Class

Sub Main()
  Dim f As Failing, s As Spiral
  On Error Resume Next
  Set f = New Failing
  Print "after the failed constructor: error " & Err & ", nothing " & (f Is Nothing)
  Err = 0
  Set s = New Spiral
  Print "constructors without end: error " & Err
  Set s = Nothing
  Print "every instance destroyed: " & (made > 100 And made = deleted)
  Print "end"
End Sub
