' A derived object set into a base-class variable, element, function
' result or parameter stays whole: whoever holds its base part holds the
' object, its methods run the derived class's overrides, TypeOf, TypeName
' and Is see its own class, and it goes when its last holder lets go, its
' destructor first, then its base part's, each once.
Class Animal
  Public Name As String
  Function Speak() As String
    Speak = Name & " makes a sound"
  End Function
  Function Describe() As String
    Describe = TypeName(Me) & " " & Name & ": " & Speak()
  End Function
  Sub Delete()
    Print "delete animal " & Name
  End Sub
End Class

Class Dog As Animal
  Function Speak() As String
    Speak = Name & " barks"
  End Function
  Sub Delete()
    Print "delete dog " & Name
  End Sub
End Class

Class Cat As Animal
  Function Speak() As String
    Speak = Name & " meows"
  End Function
End Class

Class Puppy As Dog
  Function Speak() As String
    Speak = Name & " yips"
  End Function
  Sub Delete()
    Print "delete puppy " & Name
  End Sub
End Class

Function Adopt(who As String) As Animal
  Dim d As New Dog
  d.Name = who
  Set Adopt = d
End Function

Function Named(a As Animal, who As String) As Animal
  a.Name = who
  Set Named = a
End Function

Sub Kind(a As Animal)
  If TypeOf a Is Cat Then
    Print a.Name & " is a cat"
  ElseIf TypeOf a Is Dog Then
    Print a.Name & " is a dog"
  Else
    Print a.Name & " is some animal"
  End If
End Sub

Sub Main()
  Dim c As Animal
  Set c = New Dog
  c.Name = "rex"
  Print c.Speak()
  Print TypeName(c)
  If TypeOf c Is Dog Then Print "rex is a Dog"
  If TypeOf c Is Animal Then Print "rex is an Animal"
  If TypeOf c Is Cat Then Print "rex is a Cat" Else Print "rex is no Cat"
  Print "letting go of rex"
  Set c = Nothing
  Print "rex gone"

  Dim d As Dog
  Set d = New Dog
  d.Name = "fido"
  Set c = d
  If c Is d Then Print "c is d"
  Set d = Nothing
  Print "fido held by c: " & c.Describe()
  Dim p As Puppy
  Set p = New Puppy
  Set c = Named(p, "bit")
  Set p = Nothing
  Print "fido replaced"
  Print c.Describe()
  Kind c

  Dim zoo(3) As Animal, i As Integer
  Set zoo(0) = New Dog
  Set zoo(1) = New Cat
  Set zoo(2) = Adopt("max")
  Set zoo(3) = zoo(1)
  zoo(0).Name = "spot"
  zoo(1).Name = "tom"
  For i = 0 To 3
    Print i & " " & zoo(i).Describe()
    Kind zoo(i)
  Next i
  If zoo(3) Is zoo(1) Then Print "3 is 1"
  Set zoo(1) = Nothing
  Print "tom still in 3: " & zoo(3).Speak()
  Erase zoo
  Print "zoo erased"
  Print "end of Main"
End Sub
