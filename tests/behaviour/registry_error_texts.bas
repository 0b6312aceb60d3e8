' The text of a trapped error, whatever its number: a late-bound call with
' one argument too many fails with -160, whose text Error$ gives inside the
' handler, as it does for the number itself and for other negative numbers
' of the message table. Raising a negative number is refused (5).
Sub Main()
  Dim c As Calc.Counter, v As Variant, w As Variant
  Set c = Calc.NewCounter(5)
  Set v = c
  On Error GoTo Failed
  Set w = v.Plus(1, 2)
  Print "never"
Resumed:
  Print "Error$(-160): " & Error$(-160)
  Print "Error$(-1050): " & Error$(-1050)
  Print "Error$(-287): " & Error$(-287)
  On Error Resume Next
  Error -160
  Print "Error -160: " & Err & " " & Error$
  Exit Sub
Failed:
  Print "trapped " & Err & ": " & Error$
  Print "by number: " & Error$(Err)
  Resume Resumed
End Sub
