' An As clause names a type or the class of an object variable; a variable
' of any other type names none.
Dim counts(2 To 5) As Integer, total As counts

Sub Main()
  Print "not reached"
End Sub
