' WHENEVER SQLERROR and NOT FOUND jump to their labels; CONTINUE drops
' them, and the SQLCA tells what happened.

Function Sign(code As Long) As String
  If code < 0 Then Sign = "sqlcode below 0" Else Sign = "sqlcode " & code
End Function

Function MissingRow() As String
  Dim id As Long, note As String * 12
  EXEC SQL WHENEVER NOT FOUND GOTO none;
  id = 99
  EXEC SQL SELECT note INTO :note FROM watched WHERE id = :id;
  MissingRow = "found"
  Exit Function
none:
  MissingRow = "not found, sqlcode " & sqlca.sqlcode
  EXEC SQL WHENEVER NOT FOUND CONTINUE;
End Function

Function BadTable() As String
  Dim total As Long
  EXEC SQL WHENEVER SQLERROR GOTO failed;
  EXEC SQL SELECT COUNT(*) INTO :total FROM no_such_table;
  BadTable = "no error"
  Exit Function
failed:
  BadTable = "error: " & Sign(sqlca.sqlcode)
  EXEC SQL WHENEVER SQLERROR CONTINUE;
End Function

Function Unwatched() As String
  Dim total As Long
  EXEC SQL WHENEVER SQLERROR CONTINUE;
  EXEC SQL SELECT COUNT(*) INTO :total FROM no_such_table;
  Unwatched = "went on: " & Sign(sqlca.sqlcode)
End Function

Sub Main()
  EXEC SQL DROP TABLE IF EXISTS watched;
  EXEC SQL CREATE TABLE watched (id INTEGER, note CHAR(12));
  MsgBox MissingRow()
  MsgBox BadTable()
  MsgBox Unwatched()
End Sub
