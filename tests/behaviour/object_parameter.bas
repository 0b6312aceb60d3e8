' A parameter declared As Object takes Nothing, an object of any class and
' an Object variable, with or without Call.
Class Cnt
  Public v As Integer
End Class

Sub T(o As Object)
  If o Is Nothing Then
    Print "nothing"
  Else
    Print TypeName(o)
  End If
End Sub

Function NoObject(o As Object) As Integer
  NoObject = o Is Nothing
End Function

Sub Main()
  Dim c As New Cnt, x As Object
  T Nothing
  Call T(Nothing)
  T c
  Set x = c
  T x
  Print NoObject(x) & " " & NoObject(Nothing)
End Sub
