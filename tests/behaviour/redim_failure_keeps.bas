' A ReDim whose data the heap refuses raises 7 and leaves the array exactly
' as it was: its bounds and its elements.
Sub Main()
  Dim a() As Long
  ReDim a(1 To 2, 1 To 2, 1 To 2)
  a(1, 2, 1) = 7
  On Error Resume Next
  ReDim a(0 To 4, 0 To 6552, -16385 To 16385)
  Print "error " & Err
  On Error GoTo 0
  Print UBound(a, 1) & " " & UBound(a, 3) & " " & a(1, 2, 1)
End Sub
