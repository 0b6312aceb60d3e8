' User Types: members of every type, nested Types and arrays of Types.
Type Point
  x As Integer
  y As Integer
End Type

Type Record
  i As Integer
  l As Long
  s As Single
  d As Double
  c As Currency
  v As Variant
  t As String
  f As String * 4
  p As Point
  list(2) As Integer
End Type

Sub Main()
  Dim r As Record, pts(1 To 3) As Point, i As Integer, total As Long
  r.i = 1
  r.l = 70000
  r.s = 2.5
  r.d = 3.25
  r.c = 4.75
  r.v = "var"
  r.t = "text"
  r.f = "fixedtext"
  r.p.x = 10
  r.p.y = 20
  r.list(2) = 99
  Print r.i & " " & r.l & " " & r.s & " " & r.d & " " & r.c & " " & r.v & " " & r.t & " " & r.f
  Print "nested: " & r.p.x & "," & r.p.y & " list: " & r.list(2)
  For i = 1 To 3
    pts(i).x = i
    pts(i).y = i * 10
  Next i
  For i = 1 To 3
    total = total + pts(i).x + pts(i).y
  Next i
  Print "points: " & total
  Dim q As Point
  q = pts(2)
  q.x = 100
  Print "copy: " & q.x & " " & pts(2).x
End Sub
