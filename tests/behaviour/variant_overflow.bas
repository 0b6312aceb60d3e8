' A Variant's Integer grows into a Long; Currency overflows with 6; text that is no number is 13.
Sub Main()
  Dim v As Variant, c As Currency, w As Variant
  v = 32767
  v = v + 1
  Print "variant grows: " & v
  On Error GoTo Failed
  c = 900000000000000
  c = c * 100
  Print "never"
Back:
  w = "abc"
  w = w * 2
  Print "never"
Done:
  Exit Sub
Failed:
  Print "error " & Err & " at " & Erl
  If Erl = 9 Then Resume Back
  Resume Done
End Sub
