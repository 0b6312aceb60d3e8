' Load and Unload whose operand does not parse report the syntax error.
Sub Main()
  Unload Nothing)
End Sub
