' Inside its own body a function's bare name is its return value, read as
' well as written; with an argument list it is a recursive call. The same
' holds for a Property Get.
Class Counter
  Public start As Integer
  Property Get P() As Integer
    P = start
    P = P + 1
  End Property
End Class

Function F() As Integer
  F = 5
  F = F + 1
End Function

Function G(n As Integer) As Long
  G = n
  If n > 1 Then G = G * G(n - 1)
End Function

Function Twice(s As String) As String
  Twice = s
  Twice = Twice & Twice
End Function

Sub Main()
  Dim c As New Counter
  c.start = 41
  Print "F: " & F() & " G(5): " & G(5) & " Twice: " & Twice("ab") & " P: " & c.P
End Sub
