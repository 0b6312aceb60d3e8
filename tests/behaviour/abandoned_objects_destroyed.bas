' Objects that only a statement stopped by a trapped error held are
' destroyed, each destructor run once: the object whose Nothing member
' TypeOf tests (error 91), and a function's object result whose member
' went into an expression that then raised.
Class Probe
  Public Name As String
  Public Other As Object
  Sub Delete()
    Print "delete " & Name
  End Sub
End Class

Function Make(n As String) As Probe
  Set Make = New Probe
  Make.Name = n
End Function

Sub TestTypeOf()
  On Error GoTo Failed
  If TypeOf Make("typeof").Other Is Probe Then Print "never"
  Print "never either"
  Exit Sub
Failed:
  Print "TypeOf: error " & Err
  Resume Done
Done:
End Sub

Sub Main()
  Dim z As Integer
  On Error Resume Next
  TestTypeOf
  Print Make("argument").Name & (1 \ z)
  Print "after the argument: error " & Err
  Print "end"
End Sub
