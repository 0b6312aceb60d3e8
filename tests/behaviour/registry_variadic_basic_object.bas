' A BASIC object handed to a variadic registry function is nothing native
' code could read: it is refused with 13 wherever it stands among the
' arguments, also held in a Variant, passed by reference or by value, and
' the call goes on to work for the arguments that follow.
Class NoDef
End Class

Sub Main()
  Dim o As NoDef, n As Long, v As Variant
  Set o = New NoDef
  Set v = o
  On Error Resume Next
  n = Calc.Sum(1, o)
  Print "last of two"; Err
  Err = 0
  n = Calc.Sum(2, 5, o)
  Print "last of three"; Err
  Err = 0
  n = Calc.Sum(2, o, 3)
  Print "middle"; Err
  Err = 0
  n = Calc.Sum(2, v, 3)
  Print "Variant in the middle"; n; Err
  Err = 0
  n = Calc.Sum(1, v)
  Print "Variant last"; n; Err
  Err = 0
  n = Calc.Sum(2, 3, (v))
  Print "Variant by value"; n; Err
  Err = 0
  n = Calc.Sum(2, 4, 3)
  Print "sum"; n; Err
End Sub
