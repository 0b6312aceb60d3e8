' COMMIT keeps the work done so far; ROLLBACK takes back what came after.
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

Function Count() As Long
  Dim total As Long
  EXEC SQL SELECT COUNT(*) INTO :total FROM ledger;
  Count = total
End Function

Sub Main()
  Dim amount As Long
  EXEC SQL DROP TABLE IF EXISTS ledger;
  EXEC SQL WHENEVER SQLERROR GOTO failed;
  EXEC SQL CREATE TABLE ledger (amount INTEGER);
  amount = 10
  EXEC SQL INSERT INTO ledger (amount) VALUES (:amount);
  EXEC SQL COMMIT;
  amount = 20
  EXEC SQL INSERT INTO ledger (amount) VALUES (:amount);
  MsgBox "before rollback: " & Count()
  EXEC SQL ROLLBACK;
  MsgBox "after rollback: " & Count()
  amount = 30
  EXEC SQL INSERT INTO ledger (amount) VALUES (:amount);
  EXEC SQL COMMIT WORK;
  MsgBox "after commit: " & Count()
  Exit Sub
failed:
  MsgBox "SQL error " & sqlca.sqlcode
End Sub
