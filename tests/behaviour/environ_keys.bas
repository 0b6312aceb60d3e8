' Environ$ reads the process environment, with the name trimmed of blanks;
' AppActivate and SendKeys find no window to act on.
Sub Try(name As String)
  Dim text As String, position As Variant
  On Error GoTo Failed
  Select Case name
    Case "Environ$ empty": text = Environ$("")
    Case "Environ Null": text = Environ(Null)
    Case "Environ of a Variant 0": position = 0: text = Environ(position)
    Case "SendKeys {F10}": SendKeys "{F10}"
    Case "SendKeys )": SendKeys ")"
    Case "SendKeys empty": SendKeys ""
    Case "AppActivate": AppActivate "Calculator"
    Case "AppActivate empty": AppActivate ""
  End Select
  Print name & " gave '" & text & "'"
  Exit Sub
Failed:
  Print name & ": error " & Err
  Resume Done
Done:
End Sub

Sub Main()
  Dim v As Variant
  Print "PATH is set: " & (Len(Environ$("PATH")) > 0)
  Print "trimmed: " & (Environ$("  PATH ") = Environ$("PATH"))
  v = " PATH"
  Print "Variant name: " & (Environ(v) = Environ$("PATH"))
  Print "unset: [" & Environ$("TQ5_NO_SUCH_VARIABLE_AT_ALL") & "]"
  Try "Environ$ empty"
  Try "Environ Null"
  Try "Environ of a Variant 0"
  Try "SendKeys {F10}"
  Try "SendKeys )"
  Try "SendKeys empty"
  Try "AppActivate"
  Try "AppActivate empty"
End Sub
