' A fixed-length String member passed to a by-reference String parameter:
' the procedure gets a String copy of the member's text, and what it leaves
' there goes back into the member, cut or blank-filled to its length, for
' a member of an object, of a user Type, of a Type inside either, and of an
' array's element. In parentheses the member is passed as a value and
' keeps its text. A number field of a Type inside an object goes back the
' same way.
Type Address
  Street As String * 8
End Type

Type Person
  Name As String * 5
  Age As Integer
  Home As Address
  Tags(1) As String * 2
End Type

Class Card
  Public Code As String * 6
  Public Owner As Person
  Public Codes(2) As String * 3
End Class

Sub Show(s As String)
  Print "[" & s & "]";
  s = "+" & s
End Sub

Sub Older(n As Integer)
  n = n + 1
End Sub

Sub Main()
  Dim c As Card, p As Person, people(2) As Person
  Set c = New Card
  c.Code = "ab"
  Show (c.Code)
  Print " by value {" & c.Code & "}"
  Show c.Code
  Print " object {" & c.Code & "}"
  c.Owner.Name = "Ann"
  c.Owner.Home.Street = "Elm"
  Show c.Owner.Home.Street
  Print " object's record {" & c.Owner.Name & "|" & c.Owner.Home.Street & "}"
  c.Codes(1) = "xy"
  Show c.Codes(1)
  Print " object's array {" & c.Codes(0) & "|" & c.Codes(1) & "|" & c.Codes(2) & "}"
  c.Owner.Age = 40
  Older c.Owner.Age
  Print "object's record number"; c.Owner.Age; " {" & c.Owner.Name & "}"
  p.Name = "Bo"
  Show p.Name
  Print " record {" & p.Name & "}"
  p.Home.Street = "Oak"
  Show p.Home.Street
  Print " nested {" & p.Home.Street & "}"
  p.Tags(1) = "t"
  Show p.Tags(1)
  Print " record's array {" & p.Tags(0) & "|" & p.Tags(1) & "}"
  people(1).Name = "Cy"
  Show people(1).Name
  Print " element {" & people(1).Name & "}"
  people(1).Home.Street = "High St"
  Show people(1).Home.Street
  Print " element nested {" & people(1).Home.Street & "}"
  Print "others {" & people(0).Name & "|" & people(2).Home.Street & "}"
End Sub
