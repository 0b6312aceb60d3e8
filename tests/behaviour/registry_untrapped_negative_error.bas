' A run-time error that no handler takes ends the run with the failure
' status, a negative number too: a late-bound call with an argument too
' many stops with -160.
Sub Main()
  Dim v As Variant, n As Long
  Set v = New Calc.Counter(5)
  Print "before"
  n = v.Add(1, 2)
  Print "after"
End Sub
