' A Variant holding an object stands for the value of the object's default
' property, as an object variable does: Print and & of an object without
' one raise 390, an object with one shows its value.
Class NoDef
End Class

Class Named
  Default Property Get Value() As String
    Value = "named"
  End Property
End Class

Sub Main()
  Dim o As NoDef, v As Variant, s As String
  Set o = New NoDef
  Set v = o
  On Error Resume Next
  Print v
  Print "print"; Err
  Err = 0
  s = "x" & v
  Print "concatenate"; Err; "["; s; "]"
  Err = 0
  Set v = New Named
  Print v
  s = "x" & v
  Print "named"; Err; "["; s; "]"
End Sub
