' A subscript out of range stops its statement after the element load read
' its inline operands: the Strings and Variants the statement had computed
' so far are freed all the same, whether a handler takes the error or none
' does (the sanitizer build reports a leak otherwise).
Sub Handled()
  Dim a(3) As Integer, v As Variant
  v = "x"
  On Error GoTo Failed
  Print "a: " & v & a(1) & a(96)
Done:
  Exit Sub
Failed:
  Print "handled: error " & Err
  Resume Done
End Sub

Sub Main()
  Dim a(3) As Integer, v As Variant
  v = "y"
  Handled
  Print "b: " & v & a(2) & a(96)
  Print "never shown"
End Sub
