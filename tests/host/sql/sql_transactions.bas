' COMMIT keeps the work done so far; ROLLBACK takes back what came after.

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
