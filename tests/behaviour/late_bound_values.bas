' Methods and property Get accessors of a BASIC class called late-bound
' through a Variant give the numbers and Strings they return.
Class Doubler
  Function Twice(n As Integer) As Integer
    Twice = n * 2
  End Function
  Function Label() As String
    Label = "doubler"
  End Function
  Property Get Size() As Long
    Size = 40000
  End Property
End Class

Sub Main()
  Dim v As Variant, n As Integer, s As String, d As Double
  Set v = New Doubler
  Print "twice"; v.Twice(3)
  n = v.Twice(4)
  d = v.Twice(5)
  s = v.Label()
  Print n; d; " "; s
  Print "property"; v.Size
End Sub
