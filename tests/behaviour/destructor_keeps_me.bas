' A destructor that stores its own object (Me) keeps it alive: the object
' stays as it was, a new object never shares its record, and when the last
' use goes later it is destroyed without its destructor running again.
Dim g As Object

Class Zombie
  Public Name As String
  Sub Delete()
    MsgBox "delete zombie " & Name
    Set g = Me
  End Sub
End Class

Class Other
  Sub Delete()
    MsgBox "delete other"
  End Sub
End Class

Sub Main()
  Dim z As Zombie, o As Other
  Set z = New Zombie
  z.Name = "z"
  Set z = Nothing
  Set o = New Other
  MsgBox "g is o: " & (g Is o)
  MsgBox "g holds: " & TypeName(g)
  Set z = g
  MsgBox "name kept: " & z.Name
  Set z = Nothing
  Set g = Nothing
  MsgBox "zombie gone"
  Set o = Nothing
  MsgBox "end"
End Sub
