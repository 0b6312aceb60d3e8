' Whole arrays passed to Declare'd routines: the routine gets the address
' of the first element and reads and writes the elements in place. Local,
' dynamic, module, Type member, class member and parameter arrays alike.
Type Holder
  items(1 To 3) As Long
End Type

Declare Function ct_array_sum Lib "tq5calltest" (a() As Long, ByVal count As Long) As Long
Declare Sub ct_array_scale Lib "tq5calltest" (a() As Long, ByVal count As Long, ByVal by As Long)
Declare Function ct_double_array_sum Lib "tq5calltest" (a() As Double, ByVal count As Long) As Double

Dim moduleArray(1 To 4) As Long

Class Tally
  Private counts(1 To 2) As Long
  Private grown() As Long

  Function Total() As Long
    counts(1) = 5: counts(2) = 6
    ReDim grown(3)
    grown(3) = 1000
    ct_array_scale counts(), 2, 3
    Total = ct_array_sum(counts(), 2) + ct_array_sum(grown(), 4)
  End Function
End Class

' An array parameter handed on to the routine.
Function SumOf(a() As Long) As Long
  SumOf = ct_array_sum(a(), UBound(a) - LBound(a) + 1)
End Function

Sub Main()
  Dim fixed(2) As Long, dynamic() As Long, h As Holder, d(1) As Double, i As Integer
  For i = 0 To 2
    fixed(i) = i + 1
  Next i
  Print "fixed " & ct_array_sum(fixed(), 3)
  ct_array_scale fixed(), 3, 10
  Print "scaled " & fixed(0) & " " & fixed(1) & " " & fixed(2)

  ReDim dynamic(1 To 5)
  For i = 1 To 5
    dynamic(i) = i * i
  Next i
  Print "dynamic " & ct_array_sum(dynamic(), 5) & " through a parameter " & SumOf(dynamic())
  Call ct_array_scale(dynamic(), 5, -1)
  Print "dynamic scaled " & dynamic(1) & " " & dynamic(5)

  moduleArray(1) = 100: moduleArray(4) = 4
  Print "module " & ct_array_sum(moduleArray(), 4)

  h.items(1) = 7: h.items(3) = 8
  ct_array_scale h.items(), 3, 2
  Print "member " & h.items(1) & " " & h.items(2) & " " & h.items(3) & " sum " & SumOf(h.items())

  Dim t As New Tally
  Print "class members " & t.Total()

  d(0) = 1.5: d(1) = 0.25
  Print "doubles " & ct_double_array_sum(d(), 2)
End Sub
