' An Option statement written inside a Class block is its module's: the
' program compiles and runs, and nothing of the statement is left behind.
Class Tally
  Option Base 1
  Public Count As Long
End Class

Sub Main()
  Dim t As New Tally
  Dim a(3) As Integer
  t.Count = 2
  Print t.Count; LBound(a); UBound(a)
End Sub
