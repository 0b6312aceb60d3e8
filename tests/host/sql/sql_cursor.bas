' A table made, filled through host variables, read back with SELECT INTO
' and with a cursor until NOT FOUND ends the loop.

Sub Main()
  Dim id As Long, total As Long
  Dim note As String * 12
  EXEC SQL DROP TABLE IF EXISTS items;
  EXEC SQL WHENEVER SQLERROR GOTO failed;
  EXEC SQL CREATE TABLE items (id INTEGER, note CHAR(12));
  For id = 1 To 3
    note = "item " & id
    EXEC SQL INSERT INTO items (id, note) VALUES (:id, :note);
  Next
  EXEC SQL SELECT COUNT(*) INTO :total FROM items;
  MsgBox "rows: " & total
  id = 2
  EXEC SQL SELECT note INTO :note FROM items WHERE id = :id;
  MsgBox "row 2: " & RTrim$(note)
  EXEC SQL DECLARE walk CURSOR FOR SELECT id, note FROM items ORDER BY id DESC;
  EXEC SQL OPEN walk;
  EXEC SQL WHENEVER NOT FOUND GOTO done;
  Do
    EXEC SQL FETCH walk INTO :id, :note;
    MsgBox id & " " & RTrim$(note)
  Loop
done:
  EXEC SQL WHENEVER NOT FOUND CONTINUE;
  EXEC SQL CLOSE walk;
  MsgBox "cursor done"
  Exit Sub
failed:
  MsgBox "SQL error " & sqlca.sqlcode
End Sub
