' Members of the test adapter's classes called late-bound through a
' Variant give the values they return, not only objects: a Long result is
' printed, assigned and kept in a Variant; an object result used as a value
' stands for its default property, and goes when the statement ends.
Sub Main()
  Dim v As Variant, w As Variant, n As Long, d As Double
  Set v = New Calc.Counter(4)
  Print "Add gives"; v.Add(1)
  n = v.Add(1)
  d = v.Add(1)
  w = v.Add(1)
  Print "kept"; n; d; w; " Variant type"; VarType(w)
  Print "value"; v.Value
  Print "Plus gives"; v.Plus(10)
  Print "live"; Calc.LiveCounters()
  w = v.Plus(20)
  Print "kept"; w; " Variant type"; VarType(w); " live"; Calc.LiveCounters()
  On Error Resume Next
  Set w = v.Add(1)
  Print "Long result where an object is wanted: error"; Err
  Set v = Nothing
  Print "live"; Calc.LiveCounters()
End Sub
