' Arrays: several dimensions, static and dynamic, ReDim with and without
' Preserve, Erase, LBound and UBound by dimension, arrays of Strings and of
' Types, arrays in Types, arrays passed to procedures, subscripts out of range.
Type Holder
  count As Integer
  items(1 To 3) As String
End Type

Type Cell
  n As Long
  tag As String
End Type

Function Sum(values() As Integer) As Long
  Dim i As Integer, total As Long
  For i = LBound(values) To UBound(values)
    total = total + values(i)
  Next i
  Sum = total
End Function

Sub Grow(values() As Integer, size As Integer)
  ReDim Preserve values(1 To size)
  values(size) = size * 100
End Sub

Sub Catch(what As String)
  Print what & ": error " & Err
End Sub

Function Cells(m() As Long) As String
  Dim i As Integer, j As Integer, text As String
  For i = LBound(m, 1) To UBound(m, 1)
    For j = LBound(m, 2) To UBound(m, 2)
      text = text & m(i, j) & " "
    Next j
    text = text & "/ "
  Next i
  Cells = text
End Function

Sub Main()
  Dim m(1 To 2, 0 To 3) As Integer, i As Integer, j As Integer, text As String
  Dim cube(2, 2, 2) As Long, total As Long
  Dim neg(-3 To -1) As Integer
  Dim d() As Long, names() As String, fixed(3) As String, nums(1 To 4) As Integer
  Dim h As Holder, h2 As Holder, cellsArr() As Cell

  For i = 1 To 2
    For j = 0 To 3
      m(i, j) = i * 10 + j
    Next j
  Next i
  Print "static 2-D: " & m(1, 0) & " " & m(1, 3) & " " & m(2, 0) & " " & m(2, 3)
  Print "bounds: " & LBound(m) & " " & UBound(m) & " " & LBound(m, 1) & " " & UBound(m, 1) & " " & LBound(m, 2) & " " & UBound(m, 2)
  For i = 0 To 2
    For j = 0 To 2
      cube(i, j, 2 - j) = i * 9 + j * 3 + (2 - j)
    Next j
  Next i
  total = 0
  For i = 0 To 2
    For j = 0 To 2
      total = total + cube(i, j, 2 - j)
    Next j
  Next i
  Print "3-D: " & cube(2, 1, 1) & " " & cube(0, 2, 0) & " " & cube(1, 1, 0) & " total " & total & " bound " & UBound(cube, 3)
  neg(-3) = 1
  neg(-1) = 3
  Print "negative bounds: " & LBound(neg) & " " & UBound(neg) & " " & neg(-3) & neg(-2) & neg(-1)

  ReDim d(2, 3)
  For i = 0 To 2
    For j = 0 To 3
      d(i, j) = i * 10 + j
    Next j
  Next i
  Print "dynamic 2-D: " & Cells(d)
  ReDim Preserve d(2, 5)
  d(0, 5) = 5
  Print "Preserve last bound: " & Cells(d)
  ReDim Preserve d(2, 1)
  Print "Preserve shrinks: " & Cells(d)
  ReDim d(1, 1)
  Print "ReDim clears: " & Cells(d)
  ReDim d(1 To 2, 1 To 2)
  d(2, 2) = 22
  Print "ReDim new bounds: " & LBound(d, 1) & " " & UBound(d, 2) & " " & Cells(d)

  ReDim names(1 To 2)
  names(1) = "one"
  names(2) = "two"
  ReDim Preserve names(1 To 4)
  names(4) = "four"
  text = ""
  For i = 1 To 4
    text = text & "[" & names(i) & "]"
  Next i
  Print "Strings preserved: " & text
  ReDim Preserve names(1 To 1)
  Print "Strings shrunk: " & UBound(names) & " " & names(1)

  fixed(0) = "a"
  fixed(3) = "d"
  nums(2) = 7
  Erase fixed, nums
  Print "Erase fixed: [" & fixed(0) & "][" & fixed(3) & "] " & nums(2) & " " & UBound(fixed) & " " & LBound(nums)
  Erase names
  On Error Resume Next
  i = UBound(names)
  Print "Erase dynamic, UBound: error " & Err
  Err = 0
  text = names(1)
  Print "Erase dynamic, element: error " & Err
  On Error GoTo 0
  ReDim names(0)
  names(0) = "again"
  Print "ReDim after Erase: " & names(0)

  h.count = 2
  h.items(1) = "x"
  h.items(3) = "z"
  h2 = h
  h2.items(1) = "changed"
  Print "array in a Type: " & h.items(1) & h.items(2) & h.items(3) & " copy " & h2.items(1) & h2.items(3) & " " & h2.count

  ReDim cellsArr(1 To 2)
  cellsArr(1).n = 1
  cellsArr(1).tag = "first"
  cellsArr(2).n = 2
  cellsArr(2).tag = "second"
  ReDim Preserve cellsArr(1 To 3)
  cellsArr(3) = cellsArr(1)
  cellsArr(1).tag = "changed"
  Print "array of Types: " & cellsArr(1).tag & " " & cellsArr(2).tag & " " & cellsArr(3).n & " " & cellsArr(3).tag

  Dim vals() As Integer
  ReDim vals(1 To 3)
  vals(1) = 1
  vals(2) = 2
  vals(3) = 3
  Print "array argument: " & Sum(vals)
  Grow vals, 5
  Print "ReDim in a callee: " & UBound(vals) & " " & vals(3) & " " & vals(5) & " sum " & Sum(vals)
  nums(1) = 4
  nums(4) = 6
  Print "static array argument: " & Sum(nums)

  On Error Resume Next
  m(3, 0) = 1
  Catch "first subscript above"
  Err = 0
  m(1, -1) = 1
  Catch "second subscript below"
  Err = 0
  i = neg(0)
  Catch "one dimension above"
  Err = 0
  i = LBound(m, 3)
  Catch "LBound dimension 3"
  Err = 0
  i = UBound(m, 0)
  Catch "UBound dimension 0"
  Err = 0
  ReDim Preserve d(1 To 3, 1 To 2)
  Catch "Preserve first bound"
  Err = 0
  ReDim Preserve d(0 To 2, 1 To 2)
  Catch "Preserve lower bound"
  Err = 0
  ReDim d(3)
  Catch "ReDim dimension count"
  Err = 0
  ReDim d(3 To 1, 1 To 2)
  Catch "ReDim upper below lower"
  Err = 0
  Print "d kept: " & UBound(d, 1) & " " & d(2, 2)
End Sub
