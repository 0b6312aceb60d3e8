' Statement forms a compile refused: a whole array, a(), as an argument
' inside a ReDim bound, and Assert of a condition in parentheses.
Function Top(values() As Integer) As Integer
  Top = UBound(values)
End Function

Sub Main()
  Dim a() As Integer
  ReDim a(0 To 1)
  a(1) = 7
  ReDim Preserve a(0 To Top(a()) + 1)
  Print UBound(a); a(1)
  ReDim a(1 To Top(a()) * 2)
  Print LBound(a); UBound(a)

  Dim n As Integer
  n = 3
  Assert (n > 0)
  Assert (n > 0), (n < 5)
  Assert (n) < 5
  Call Assert(n = 3)
  Print "asserted"
End Sub
