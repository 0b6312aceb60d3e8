' Load and Unload of a class object that is not a form: Unload leaves it
' alone, Load raises 361 ("Object cannot be loaded or unloaded").
Class Named
  Public Name As String
  Sub Delete()
    MsgBox "delete " & Name
  End Sub
End Class

Sub Main()
  Dim o As Named, e As Named
  Set o = New Named
  o.Name = "kept"
  Unload o
  MsgBox "after Unload: " & o.Name
  Unload e
  MsgBox "empty variable: " & (e Is Nothing)
  On Error Resume Next
  Load o
  MsgBox "Load: " & Err
  Err = 0
  Load e
  MsgBox "Load of an empty variable: " & Err & " " & (e Is Nothing)
  On Error GoTo 0
  Set o = Nothing
  MsgBox "end"
End Sub
