' Declare'd routines whose result is a user Type of array members: the
' routine gives the value back in registers, each element where the C
' calling convention places its type (Singles and Doubles in
' floating-point registers, two Singles sharing one, two Longs in a
' general register).
Type Floats2
  v(1 To 2) As Single
End Type

Type Doubles2
  v(0 To 1) As Double
End Type

Type Mixed2
  f(1 To 2) As Single
  n(1 To 2) As Long
End Type

Declare Function ct_floats_make Lib "tq5calltest" (ByVal a As Single, ByVal b As Single) As Floats2
Declare Function ct_doubles_make Lib "tq5calltest" (ByVal a As Double, ByVal b As Double) As Doubles2
Declare Function ct_mixed_make Lib "tq5calltest" (ByVal k As Long) As Mixed2

Sub Main()
  Dim f As Floats2, d As Doubles2, m As Mixed2
  f = ct_floats_make(1.5, -2.25)
  Print f.v(1); f.v(2)
  d = ct_doubles_make(3.125, 1E+100)
  Print d.v(0); d.v(1)
  m = ct_mixed_make(7)
  Print m.f(1); m.f(2); m.n(1); m.n(2)
End Sub
