' What the database refuses in a statement, told apart by the SQLCODE: an
' undefined table -204, an undefined column -206, a syntax error -104.

Sub Show(what As String)
  MsgBox what & ": " & sqlca.sqlcode
  EXEC SQL ROLLBACK;
End Sub

Sub Main()
  Dim total As Long
  EXEC SQL DROP TABLE IF EXISTS refused;
  EXEC SQL CREATE TABLE refused (k INTEGER);
  EXEC SQL COMMIT;
  EXEC SQL SELECT COUNT(*) INTO :total FROM no_such_table;
  Show "undefined table"
  EXEC SQL SELECT COUNT(no_such_column) INTO :total FROM refused;
  Show "undefined column"
  EXEC SQL DELETE FROM refused WHERE;
  Show "syntax error"
  EXEC SQL SELECT COUNT(*) INTO :total FROM refused;
  Show "after them"
End Sub
