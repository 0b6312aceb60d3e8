' Asc of a text beginning with NUL gives 0, folded from constants as at
' run time; only an empty text is error 5.
Sub Main()
  Dim x As Integer, s As String
  On Error Resume Next
  x = Asc(Chr$(0))
  Print "folded: " & x & " " & Err
  Err = 0
  s = Chr$(0)
  x = Asc(s)
  Print "run time: " & x & " " & Err
  Err = 0
  s = ""
  x = Asc(s)
  Print "empty: " & Err
  Err = 0
  x = Asc(Chr$(65))
  Print "A: " & x & " " & Err
End Sub
