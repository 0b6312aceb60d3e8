' A Public class: its methods, properties and members are compiled once,
' and other procedures of the module use them.
Public Class Tally
  Public Label As String
  Private count As Integer
  Sub Add(n As Integer)
    count = count + n
  End Sub
  Property Get Total() As Integer
    Total = count
  End Property
End Class

Sub Main()
  Dim t As New Tally
  t.Label = "apples"
  t.Add 3
  t.Add 4
  Print t.Label & ": " & t.Total
End Sub
