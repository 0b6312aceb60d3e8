' A Variant parameter may take a default of any constant kind; the
' procedure's definition matches its first reading whatever the default.
Function Show(a As Variant = 1, b As Variant = 70000, c As Variant = 2.5, _
              d As Variant = "text", e As Variant = True, f As Variant = 0) As String
  Show = TypeName(a) & " " & a & ", " & TypeName(b) & " " & b & ", " & TypeName(c) & " " & c & _
         ", " & TypeName(d) & " " & d & ", " & TypeName(e) & " " & e & ", " & TypeName(f) & " " & f
End Function

Class Box
  Function Size(w As Variant = 3) As Variant
    Size = w * 2
  End Function
End Class

Sub Main()
  Dim b As New Box
  Print Show()
  Print Show(, , 1, , , "x")
  Print b.Size(); b.Size(5)
End Sub
