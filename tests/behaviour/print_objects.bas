' An object printed stands for the value of its default property: an
' object without one has no value to print (390), an empty reference none
' either (91).
Class Plain
  Public x As Long
End Class

Class Named
  Public label As String
  Default Property Get Value() As String
    Value = "named " & label
  End Property
End Class

Sub Show(o As Object)
  On Error GoTo Failed
  Print o
  Exit Sub
Failed:
  Print "error " & Err
  Exit Sub
End Sub

Sub Main()
  Dim p As Plain, n As Named, nothingness As Object
  Set p = New Plain
  Set n = New Named
  n.label = "one"
  Show p
  Show n
  Show nothingness
  On Error Resume Next
  Print p; "after"
  Print "Err " & Err
  Err = 0
  Print n; "|"; n
  Print "Err " & Err
End Sub
