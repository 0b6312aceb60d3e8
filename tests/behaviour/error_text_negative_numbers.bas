' Error$ of the compiler's and the general call's negative numbers: the
' message without its placeholders, whatever their form, and without a
' line end; no text holds a "%" or a line feed.
Sub Main()
  Dim i As Long, s As String, found As Long
  Print "["; Error$(-1); "]"
  Print "["; Error$(-157); "]"
  Print "["; Error$(-249); "]"
  Print "["; Error$(-6); "]"
  Print "["; Error$(-297); "]"
  For i = -5000 To -1
    s = Error$(i)
    If InStr(s, "%") > 0 Or InStr(s, Chr$(10)) > 0 Or InStr(s, Chr$(13)) > 0 Then
      Print i; s
      found = found + 1
    End If
  Next
  Print "left"; found
End Sub
