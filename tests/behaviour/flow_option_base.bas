' Option Base 1: arrays declared with one bound start at 1, explicit lower
' bounds still hold, and ReDim follows the same rule.
Option Base 1

Sub Main()
  Dim a(3) As Integer, b(0 To 2) As Integer, m(2, 3) As Long, d() As String
  Dim i As Integer, text As String
  Print "Dim a(3): " & LBound(a) & " to " & UBound(a)
  Print "Dim b(0 To 2): " & LBound(b) & " to " & UBound(b)
  Print "Dim m(2, 3): " & LBound(m, 1) & " " & UBound(m, 1) & " " & LBound(m, 2) & " " & UBound(m, 2)
  For i = 1 To 3
    a(i) = i * 2
  Next i
  Print "elements: " & a(1) & " " & a(2) & " " & a(3)
  ReDim d(2)
  d(1) = "first"
  d(2) = "second"
  ReDim Preserve d(3)
  d(3) = "third"
  For i = LBound(d) To UBound(d)
    text = text & d(i) & " "
  Next i
  Print "ReDim d(2) then 3: " & LBound(d) & " " & text
  On Error Resume Next
  a(0) = 1
  Print "a(0): error " & Err
End Sub
