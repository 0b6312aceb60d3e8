' A run-time error inside a stored procedure reaches the caller's SQLCA:
' the error's number and message, with the procedure and its line.
Type SqlcaRecord
  sqlcaid As String * 8
  sqlcabc As Long
  sqlcode As Long
  sqlerrml As Integer
  sqlerrmc As String * 70
  sqlerrp As String * 8
  sqlerrd0 As Long
  sqlerrd1 As Long
  sqlerrd2 As Long
  sqlerrd3 As Long
  sqlerrd4 As Long
  sqlerrd5 As Long
  sqlwarn0 As String * 1
  sqlwarn As String * 10
  sqlstate As String * 5
End Type
Dim sqlca As SqlcaRecord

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
