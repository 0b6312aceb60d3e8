' The SQL communication area of embedded SQL: each EXEC SQL statement
' leaves its outcome in the variable sqlca (sqlcode 0 success, 100 no row,
' below 0 an error whose text is in sqlerrmc). Name this file before the
' program in Tavrun's file list: Tavrun "INCLUDE/SQLCA.BAS prog.bas" ...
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
Global sqlca As SqlcaRecord
