' Classes: constructors and destructors, members, methods,
' inheritance, Set and Nothing, and an object held in a Variant.
Class Counter
  Public Name As String
  Private count As Integer
  Sub New(n As String)
    Name = n
    Print "new " & Name
  End Sub
  Sub Delete()
    Print "delete " & Name
  End Sub
  Sub Add(amount As Integer)
    count = count + amount
  End Sub
  Function Total() As Integer
    Total = count
  End Function
End Class

Class Stepper As Counter
  Sub New(n As String) As Counter(n & "+")
    Print "new stepper"
  End Sub
  Sub Delete()
    Print "delete stepper"
  End Sub
  Sub Twice()
    Add 2
  End Sub
End Class

Sub Main()
  Dim c As Counter, d As Counter, e As Counter, v As Variant
  Set c = New Counter("a")
  c.Add 3
  c.Add 4
  Print "total " & c.Total()
  c.Name = "b"
  Print "name " & c.Name
  Set d = c
  d.Add 1
  Print "shared " & c.Total()
  Print "same: " & (c Is d)
  Set c = Nothing
  Print "c is nothing: " & (c Is Nothing)
  Set v = d
  Set d = Nothing
  Print "held by the variant"
  Set e = v
  e.Add 10
  Print "back from the variant " & e.Total()
  Set e = Nothing
  Set v = Nothing
  Dim s As New Stepper("s")
  s.Twice
  Print "stepper " & s.Total()
  Print "end of Main"
End Sub
