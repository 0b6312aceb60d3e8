' Elements of two-dimensional arrays of every element type, read with
' Integer, Long and Variant subscripts in an assignment, as an argument
' and inside an expression. Element (2, 1) holds 21 and (1, 2) holds 12,
' so a lost or exchanged subscript shows. Fixed-size array fields of a
' Type (one subscript beside the field's address) are read the same way.
Type Grid
  row(3) As Double
  cells(3, 3) As Double
End Type

Dim ii As Integer, ij As Integer
Dim li As Long, lj As Long
Dim vi As Variant, vj As Variant

Function Arg(ByVal v As Variant) As String
  Arg = v
End Function

Function ArgDouble(ByVal v As Double) As Double
  ArgDouble = v
End Function

Sub Report(what As String, assigned As String, argument As String, expression As String)
  Print what & ": " & assigned & " | " & argument & " | " & expression
End Sub

Sub CheckInteger()
  Dim d(3, 3) As Integer, a As Integer, b As Integer, c As Integer
  d(2, 1) = 21: d(1, 2) = 12
  a = d(ii, ij): b = d(li, lj): c = d(vi, vj)
  Report "Integer", a & b & c, Arg(d(ii, ij)) & Arg(d(li, lj)) & Arg(d(vi, vj)), _
         d(ii, ij) * 2 & d(li, lj) * 2 & d(vi, vj) * 2
End Sub

Sub CheckLong()
  Dim d(3, 3) As Long, a As Long, b As Long, c As Long
  d(2, 1) = 21: d(1, 2) = 12
  a = d(ii, ij): b = d(li, lj): c = d(vi, vj)
  Report "Long", a & b & c, Arg(d(ii, ij)) & Arg(d(li, lj)) & Arg(d(vi, vj)), _
         d(ii, ij) * 2 & d(li, lj) * 2 & d(vi, vj) * 2
End Sub

Sub CheckSingle()
  Dim d(3, 3) As Single, a As Single, b As Single, c As Single
  d(2, 1) = 21: d(1, 2) = 12
  a = d(ii, ij): b = d(li, lj): c = d(vi, vj)
  Report "Single", a & b & c, Arg(d(ii, ij)) & Arg(d(li, lj)) & Arg(d(vi, vj)), _
         d(ii, ij) * 2 & d(li, lj) * 2 & d(vi, vj) * 2
End Sub

Sub CheckDouble()
  Dim d(3, 3) As Double, a As Double, b As Double, c As Double
  d(2, 1) = 21: d(1, 2) = 12
  a = d(ii, ij): b = d(li, lj): c = d(vi, vj)
  Report "Double", a & b & c, Arg(d(ii, ij)) & Arg(d(li, lj)) & Arg(d(vi, vj)), _
         d(ii, ij) * 2 & d(li, lj) * 2 & d(vi, vj) * 2
  Print "Double to a Double parameter: " & ArgDouble(d(li, lj)) & " " & ArgDouble(d(vi, vj))
End Sub

Sub CheckCurrency()
  Dim d(3, 3) As Currency, a As Currency, b As Currency, c As Currency
  d(2, 1) = 21: d(1, 2) = 12
  a = d(ii, ij): b = d(li, lj): c = d(vi, vj)
  Report "Currency", a & b & c, Arg(d(ii, ij)) & Arg(d(li, lj)) & Arg(d(vi, vj)), _
         d(ii, ij) * 2 & d(li, lj) * 2 & d(vi, vj) * 2
End Sub

Sub CheckString()
  Dim d(3, 3) As String, a As String, b As String, c As String
  d(2, 1) = "21": d(1, 2) = "12"
  a = d(ii, ij): b = d(li, lj): c = d(vi, vj)
  Report "String", a & b & c, Arg(d(ii, ij)) & Arg(d(li, lj)) & Arg(d(vi, vj)), _
         d(ii, ij) & "!" & d(li, lj) & "!" & d(vi, vj) & "!"
End Sub

Sub CheckVariant()
  Dim d(3, 3) As Variant, a As Variant, b As Variant, c As Variant
  d(2, 1) = 21: d(1, 2) = 12
  a = d(ii, ij): b = d(li, lj): c = d(vi, vj)
  Report "Variant", a & b & c, Arg(d(ii, ij)) & Arg(d(li, lj)) & Arg(d(vi, vj)), _
         d(ii, ij) * 2 & d(li, lj) * 2 & d(vi, vj) * 2
End Sub

Sub CheckDynamic()
  Dim d() As Double, x As Double
  ReDim d(1 To 3, 1 To 3)
  d(2, 1) = 21: d(1, 2) = 12
  x = d(li, lj)
  Print "dynamic Double: " & x & " " & Arg(d(vi, vj)) & " " & d(li, lj) + 0.5
End Sub

Sub CheckTypeFields()
  Dim g As Grid, x As Double, y As Double
  g.row(2) = 2: g.row(1) = 1
  g.cells(2, 1) = 21: g.cells(1, 2) = 12
  x = g.row(li): y = g.cells(li, lj)
  Print "Type fields: " & x & " " & y & " " & Arg(g.row(vi)) & " " & Arg(g.cells(vi, vj)) & _
         " " & g.row(li) * 2 & " " & g.cells(li, lj) * 2
End Sub

Sub Main()
  ii = 2: ij = 1
  li = 2: lj = 1
  vi = 2: vj = 1
  CheckInteger
  CheckLong
  CheckSingle
  CheckDouble
  CheckCurrency
  CheckString
  CheckVariant
  CheckDynamic
  CheckTypeFields
End Sub
