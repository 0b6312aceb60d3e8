' Load and Unload of a class object that is not a form: Unload leaves it
' alone, Load raises 361 ("Object cannot be loaded or unloaded").
Class Named
  Public Name As String
  Sub Delete()
    Print "delete " & Name
  End Sub
End Class

Sub Main()
  Dim o As Named, e As Named
  Set o = New Named
  o.Name = "kept"
  Unload o
  Print "after Unload: " & o.Name
  Unload e
  Print "empty variable: " & (e Is Nothing)
  On Error Resume Next
  Load o
  Print "Load: " & Err
  Err = 0
  Load e
  Print "Load of an empty variable: " & Err & " " & (e Is Nothing)
  On Error GoTo 0
  Set o = Nothing
  Print "end"
End Sub
