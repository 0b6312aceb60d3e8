' A destructor that stores its own object (Me) keeps it alive: the object
' stays as it was, a new object never shares its record, and when the last
' use goes later it is destroyed without its destructor running again.
Dim g As Object

Class Zombie
  Public Name As String
  Sub Delete()
    Print "delete zombie " & Name
    Set g = Me
  End Sub
End Class

Class Other
  Sub Delete()
    Print "delete other"
  End Sub
End Class

Sub Main()
  Dim z As Zombie, o As Other
  Set z = New Zombie
  z.Name = "z"
  Set z = Nothing
  Set o = New Other
  Print "g is o: " & (g Is o)
  Print "g holds: " & TypeName(g)
  Set z = g
  Print "name kept: " & z.Name
  Set z = Nothing
  Set g = Nothing
  Print "zombie gone"
  Set o = Nothing
  Print "end"
End Sub
