' A function given its result before an error unwinds it: no caller takes
' that result, so it is let go with the frame. An object result is
' destroyed there and then (its Delete runs once); Strings, Variants and a
' Type's members go too (the sanitizer build's leak check sees them).
Class Probe
  Public Name As String
  Sub Delete()
    Print "delete " & Name
  End Sub
End Class

Type Pair
  Label As String
  Value As Variant
End Type

Function MakeThenFail(n As String) As Probe
  Set MakeThenFail = New Probe
  MakeThenFail.Name = n
  Error 5
End Function

Function TextThenFail() As String
  TextThenFail = "a result no caller takes"
  Error 6
End Function

Function VariantThenFail() As Variant
  VariantThenFail = "a Variant result no caller takes"
  Error 7
End Function

Function PairThenFail() As Pair
  PairThenFail.Label = "a Type result"
  PairThenFail.Value = "and its Variant"
  Error 9
End Function

Function Deeper(n As String) As String
  Deeper = "the outer result " & n
  Deeper = Deeper & TextThenFail()
End Function

Sub Main()
  Dim p As Probe, s As String, v As Variant, t As Pair
  On Error Resume Next
  Set p = MakeThenFail("unwound")
  Print "object: error " & Err & ", Nothing: " & (p Is Nothing)
  s = TextThenFail()
  Print "String: error " & Err & " [" & s & "]"
  v = VariantThenFail()
  Print "Variant: error " & Err & ", empty: " & IsEmpty(v)
  t = PairThenFail()
  Print "Type: error " & Err & " [" & t.Label & "]"
  s = Deeper("x")
  Print "nested: error " & Err & " [" & s & "]"
  Print "end"
End Sub
