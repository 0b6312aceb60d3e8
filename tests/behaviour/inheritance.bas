' Inheritance: derived classes without constructors of their own, two
' levels of bases, a base constructor run for a derived class, derived
' objects set into base-class variables, properties and function
' results, Is between them, and destructors of the parts.
Class Named
  Private mName As String
  Property Get Name() As String
    Name = mName
  End Property
  Property Let Name(text As String)
    mName = text
  End Property
  Sub Greet()
    Print "hello " & mName
  End Sub
  Sub Delete()
    Print "delete named " & mName
  End Sub
End Class

Class Person As Named
  Public Age As Integer
End Class

Class Pupil As Person
  Public Grade As Integer
  Sub Delete()
    Print "delete pupil"
  End Sub
End Class

Class Counted
  Public Serial As Integer
  Sub New()
    Serial = 7
    Print "new counted"
  End Sub
End Class

Class Ticket As Counted
  Public Seat As String
End Class

Class Club
  Private mLeader As Named
  Property Get Leader() As Named
    Set Leader = mLeader
  End Property
  Property Set Leader(who As Named)
    Set mLeader = who
  End Property
End Class

Function Promote(who As Pupil) As Named
  Set Promote = who
End Function

Sub Main()
  Dim p As New Person
  p.Name = "ann"
  p.Age = 12
  p.Greet
  Print p.Name & " " & p.Age

  Dim u As New Pupil
  u.Name = "bob"
  u.Age = 9
  u.Grade = 4
  u.Greet
  Print u.Name & " " & u.Age & " " & u.Grade

  Dim t As New Ticket
  t.Seat = "A1"
  Print "serial " & t.Serial & " seat " & t.Seat

  Dim n As Named, m As Named, r As Person
  Set n = p
  Print "named " & n.Name
  n.Name = "ann2"
  Print "person now " & p.Name
  Set r = u
  Print "person of pupil " & r.Name & " " & r.Age
  Set n = u
  Set m = r
  Print "same part: " & (n Is m)
  Set m = p
  Print "other part: " & (n Is m)
  Print "part is pupil: " & (n Is u) & " " & (u Is r)

  Dim c As New Club
  Set c.Leader = u
  Print "leader " & c.Leader.Name
  Set m = Promote(u)
  Print "promoted " & m.Name

  Set n = Nothing
  Set m = Nothing
  Set r = Nothing
  Set c = Nothing
  Print "parts released"
  Set u = Nothing
  Print "pupil released"
  Set p = Nothing
  Print "end of Main"
End Sub
