' Objects that only a statement stopped by a trapped error held are
' destroyed, each destructor run once: the object whose Nothing member
' TypeOf tests (error 91), and a function's object result whose member
' went into an expression that then raised.
Class Probe
  Public Name As String
  Public Other As Object
  Sub Delete()
    MsgBox "delete " & Name
  End Sub
End Class

Function Make(n As String) As Probe
  Set Make = New Probe
  Make.Name = n
End Function

Sub TestTypeOf()
  On Error GoTo Failed
  If TypeOf Make("typeof").Other Is Probe Then MsgBox "never"
  MsgBox "never either"
  Exit Sub
Failed:
  MsgBox "TypeOf: error " & Err
  Resume Done
Done:
End Sub

Sub Main()
  Dim z As Integer
  On Error Resume Next
  TestTypeOf
  MsgBox Make("argument").Name & (1 \ z)
  MsgBox "after the argument: error " & Err
  MsgBox "end"
End Sub
