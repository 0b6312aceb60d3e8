' An object passed late-bound to a parameter of a value type stands for the
' value of its default property: 390 when its class has none, 91 for an
' empty reference.
Class Meter
  Public N As Integer
  Default Property Get Reading() As Integer
    Reading = N
  End Property
End Class
Class Plain
  Public N As Integer
End Class
Class Shower
  Function Show(ByVal n As Integer) As Shower
    Print "shown " & n
    Set Show = Me
  End Function
End Class
Sub Main()
  Dim v As Variant, m As New Meter, p As New Plain, x As Shower
  Set v = New Shower
  m.N = 42
  Set x = v.Show(m)
  On Error Resume Next
  Set x = v.Show(p)
  Print "no default property: error " & Err
  Err = 0
  Set m = Nothing
  Set x = v.Show(m)
  Print "no object: error " & Err
End Sub
