' One call gives one answer however it is bound: a registry method's
' arguments convert by BASIC's rules whether the call is bound early
' (through a variable of the class) or late (through a Variant). Numeric
' text is read as a number, halves round to even, a value beyond a Long
' raises 6, Null 94 and text that is no number 13; a Variant argument
' converts as its value does.
Function Early(x As Variant, typed As Integer) As String
  Dim c As Calc.Counter, d As Double, f As Single, y As Currency, s As String, i As Integer
  Dim n As Long
  Set c = New Calc.Counter(0)
  On Error Resume Next
  If typed = 0 Then
    n = c.Add(x)
  Else
    Select Case VarType(x)
      Case 2
        i = x
        n = c.Add((i))
      Case 4
        f = x
        n = c.Add((f))
      Case 5
        d = x
        n = c.Add((d))
      Case 6
        y = x
        n = c.Add((y))
      Case 8
        s = x
        n = c.Add((s))
      Case Else
        n = c.Add(x)
    End Select
  End If
  If Err Then Early = "error" & Str(Err) Else Early = CStr(n)
End Function

Function Late(x As Variant, typed As Integer) As String
  Dim c As Variant, d As Double, f As Single, y As Currency, s As String, i As Integer
  Dim n As Long
  Set c = New Calc.Counter(0)
  On Error Resume Next
  If typed = 0 Then
    n = c.Add(x)
  Else
    Select Case VarType(x)
      Case 2
        i = x
        n = c.Add((i))
      Case 4
        f = x
        n = c.Add((f))
      Case 5
        d = x
        n = c.Add((d))
      Case 6
        y = x
        n = c.Add((y))
      Case 8
        s = x
        n = c.Add((s))
      Case Else
        n = c.Add(x)
    End Select
  End If
  If Err Then Late = "error" & Str(Err) Else Late = CStr(n)
End Function

Sub Both(x As Variant, typed As Integer)
  Print Early(x, typed); " | "; Late(x, typed)
End Sub

Sub Main()
  Dim y As Currency, unset As Variant
  y = 2.5
  Both CInt(-3), 1
  Both CSng(2.5), 1
  Both 3.5, 1
  Both -1.5, 1
  Both y, 1
  Both 1E+10, 1
  Both 4000000000#, 1
  Both "7", 1
  Both " 10 ", 1
  Both "x", 1
  Both Null, 1
  Both unset, 1
  ' The same values in a Variant.
  Both 2.5, 0
  Both 3.5, 0
  Both 4000000000#, 0
  Both " 10 ", 0
  Both "x", 0
  Both Null, 0
  Print "live"; Calc.LiveCounters()
End Sub
