' While an element of a dynamic array is passed by reference, the array can
' be neither redimensioned nor erased (error 10); other arrays can, a fixed
' array can be erased, and a Variant parameter holds a copy of the element.
Dim list() As Integer
Dim other() As Integer
Dim names() As String
Dim fixed(2) As Integer

Sub Deeper(y As Integer)
  ReDim Preserve list(1 To 20)
  y = y + 1
End Sub

Sub Grow(x As Integer)
  On Error Resume Next
  ReDim Preserve list(1 To 10)
  Print "ReDim Preserve: error " & Err & ", bound " & UBound(list)
  Err = 0
  ReDim list(1 To 2)
  Print "ReDim: error " & Err & ", bound " & UBound(list)
  Err = 0
  Erase list
  Print "Erase: error " & Err & ", bound " & UBound(list)
  Err = 0
  Deeper x
  Print "ReDim two calls down: error " & Err
  Err = 0
  ReDim other(5)
  Print "another array: error " & Err & ", bound " & UBound(other)
  x = x + 10
End Sub

Sub Rename(s As String)
  Erase names
  s = "renamed"
End Sub

Sub Clear(n As Integer)
  Erase fixed
  n = n + 1
End Sub

Sub ThroughVariant(v As Variant)
  ReDim Preserve list(1 To 30)
  v = 99
End Sub

Sub Main()
  ReDim list(1 To 3)
  list(2) = 1
  Grow list(2)
  Print "element written: " & list(2) & ", bound " & UBound(list)
  ReDim Preserve list(1 To 10)
  Print "after the call: " & UBound(list) & " " & list(2)
  ReDim names(1)
  names(1) = "first"
  On Error GoTo Failed
  Rename names(1)
  Print "String element: " & names(1)
  fixed(1) = 7
  Clear fixed(1)
  Print "fixed array erased: " & fixed(1)
  ThroughVariant list(2)
  Print "through a Variant: " & list(2) & ", bound " & UBound(list)
  Exit Sub
Failed:
  Print "Main caught " & Err
  Resume Next
End Sub
