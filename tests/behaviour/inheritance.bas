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
    MsgBox "hello " & mName
  End Sub
  Sub Delete()
    MsgBox "delete named " & mName
  End Sub
End Class

Class Person As Named
  Public Age As Integer
End Class

Class Pupil As Person
  Public Grade As Integer
  Sub Delete()
    MsgBox "delete pupil"
  End Sub
End Class

Class Counted
  Public Serial As Integer
  Sub New()
    Serial = 7
    MsgBox "new counted"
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
  MsgBox p.Name & " " & p.Age

  Dim u As New Pupil
  u.Name = "bob"
  u.Age = 9
  u.Grade = 4
  u.Greet
  MsgBox u.Name & " " & u.Age & " " & u.Grade

  Dim t As New Ticket
  t.Seat = "A1"
  MsgBox "serial " & t.Serial & " seat " & t.Seat

  Dim n As Named, m As Named, r As Person
  Set n = p
  MsgBox "named " & n.Name
  n.Name = "ann2"
  MsgBox "person now " & p.Name
  Set r = u
  MsgBox "person of pupil " & r.Name & " " & r.Age
  Set n = u
  Set m = r
  MsgBox "same part: " & (n Is m)
  Set m = p
  MsgBox "other part: " & (n Is m)
  MsgBox "part is pupil: " & (n Is u) & " " & (u Is r)

  Dim c As New Club
  Set c.Leader = u
  MsgBox "leader " & c.Leader.Name
  Set m = Promote(u)
  MsgBox "promoted " & m.Name

  Set n = Nothing
  Set m = Nothing
  Set r = Nothing
  Set c = Nothing
  MsgBox "parts released"
  Set u = Nothing
  MsgBox "pupil released"
  Set p = Nothing
  MsgBox "end of Main"
End Sub
