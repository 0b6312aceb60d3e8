' Destructors: each runs once, with its object as Me, when the last use of
' the object goes; a derived object's destructor runs before its base
' part's, and a variable that holds the base part holds the whole object.
Class Named
  Public Name As String
  Sub New(n As String)
    Name = n
  End Sub
  Function Describe() As String
    Describe = "[" & Name & "]"
  End Function
  Sub Delete()
    Print "delete " & Describe()
  End Sub
End Class

Class Derived As Named
  Sub New(n As String) As Named(n & " base")
  End Sub
  Sub Delete()
    Print "delete derived of " & Describe()
  End Sub
End Class

Class Plain As Named
  Sub New(n As String) As Named(n)
  End Sub
End Class

' A destructor that raises an error and traps it itself.
Class Failing
  Sub Delete()
    On Error GoTo Trapped
    Print "delete failing"
    Error 5
    Print "never shown"
Done:
    Exit Sub
Trapped:
    Print "error " & Err & " in the destructor"
    Resume Done
  End Sub
End Class

Sub Leave()
  Dim local As New Named("local")
  Print "raising"
  Error 11
End Sub

Sub Main()
  Dim a As Named, b As Named, v As Variant
  Set a = New Named("shared")
  Set b = a
  Set a = Nothing
  Print "one holder left"
  Set b = Nothing

  Dim d As Derived
  Set d = New Derived("first")
  Set d = Nothing
  Set d = New Derived("second")
  Set a = d
  Set d = Nothing
  Print "the base part is held"
  Set a = Nothing

  Dim p As Plain
  Set p = New Plain("no destructor of its own")
  Set p = Nothing

  Set v = New Named("in a variant")
  Print "held by the variant"
  v = 1

  On Error GoTo Caught
  Leave
  Print "never shown"
Resumed:
  On Error GoTo 0

  Dim f As Failing
  Set f = New Failing
  Set f = Nothing
  Print "after the failing destructor"
  Set a = New Named("next")
  Set a = Nothing
  Print "end of Main"
  Exit Sub
Caught:
  Print "caught " & Err
  Resume Resumed
End Sub
