' Declare'd routines whose result is a user Type: the routine gives the
' value back by value, in registers for a small Type and through memory
' for a larger one, and the caller receives a copy of it.
Type Pair
  x As Long
  y As Long
End Type

Type Rec
  n As Integer
  l As Long
  d As Double
  s As String * 4
End Type

Declare Function ct_pair_make Lib "tq5calltest" (ByVal x As Long, ByVal y As Long) As Pair
Declare Function ct_rec_make Lib "tq5calltest" (ByVal n As Integer, ByVal d As Double) As Rec

Sub Main()
  Dim p As Pair, q As Pair, r As Rec, i As Integer
  p = ct_pair_make(3, -4)
  Print p.x; p.y
  r = ct_rec_make(7, 2.5)
  Print r.n; r.l; r.d; "["; r.s; "]"
  ' One instruction called again: each result a value of its own.
  For i = 1 To 3
    q = ct_pair_make(i, i * i)
    Print q.x; q.y;
  Next
  Print
  Print p.x; p.y
End Sub
