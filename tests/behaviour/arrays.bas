' Static and dynamic arrays, ReDim Preserve, LBound and UBound.
Sub Main()
  Dim s(1 To 5) As Integer, i As Integer, text As String
  Dim m(2, 3) As Long
  Dim d() As String
  For i = 1 To 5
    s(i) = i * i
  Next i
  For i = LBound(s) To UBound(s)
    text = text & s(i) & " "
  Next i
  Print "squares: " & text
  m(2, 3) = 23
  m(0, 0) = 1
  Print "matrix: " & m(2, 3) & " " & m(0, 0) & " " & UBound(m, 1) & " " & UBound(m, 2)
  ReDim d(2)
  d(0) = "a"
  d(1) = "b"
  d(2) = "c"
  ReDim Preserve d(4)
  d(4) = "e"
  text = ""
  For i = 0 To UBound(d)
    text = text & "[" & d(i) & "]"
  Next i
  Print "preserved: " & text
  ReDim d(1 To 3)
  Print "redim: " & LBound(d) & " " & UBound(d) & " [" & d(1) & "]"
End Sub
