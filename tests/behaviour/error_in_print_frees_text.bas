' An error in a later item of a Print statement stops it after the earlier
' items became the text the console's Print takes: that text is freed with
' the rest of the statement's values, whether a handler takes the error or
' none does (the sanitizer build reports a leak otherwise).
Sub Handled(z As Integer)
  On Error Resume Next
  Print "first"; "second"; 1 \ z; "after"
  Print "resumed: error " & Err
End Sub

Sub Main()
  Dim z As Integer
  Handled z
  Print "first"; 1 \ z
  Print "never shown"
End Sub
