' An error no handler takes stops the run in the middle of an expression:
' the Strings and Variants the statement had computed so far, in the
' procedure that failed and in the one that called it, are freed with the
' run (the sanitizer build reports a leak otherwise).
Function Failing(v As Variant) As String
  Failing = "in " & v & CInt("zz")
End Function

Sub Main()
  Dim v As Variant
  v = "x"
  Print "before"
  Print "a: " & v & Failing(v & "y")
  Print "never shown"
End Sub
