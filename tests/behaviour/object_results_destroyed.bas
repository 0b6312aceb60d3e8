' An object that only a function's result holds is destroyed once its last
' use goes, at the end of the statement at the latest: a member read of
' the result, and a Variant result handed to a built-in.
Class Named
  Public Name As String
  Sub Delete()
    Print "delete " & Name
  End Sub
End Class

Function Make(n As String) As Named
  Set Make = New Named
  Make.Name = n
End Function

Function MakeV(n As String) As Variant
  Set MakeV = Make(n)
End Function

Sub Main()
  Dim s As String, i As Integer
  s = Make("member").Name
  Print "read " & s
  Print "type " & TypeName(MakeV("variant"))
  For i = 1 To 2
    s = Make("loop" & i).Name
  Next
  Print "end"
End Sub
