' A run-time error inside a stored procedure reaches the caller's SQLCA:
' the error's number and message, with the procedure and its line.

Sub Main()
  Dim location As String * 250
  Dim factor As Long
  location = CurDir$ & "/procs/sqlcall!Stretch"
  factor = 3
  EXEC SQL CALL :location(:factor);
  Print "sqlcode " & sqlca.sqlcode
  Print "tokens " & Left$(sqlca.sqlerrmc, sqlca.sqlerrml)
  Print "factor " & factor
End Sub
