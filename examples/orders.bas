' Embedded SQL against the embedded default database: run by
' Tavrun "INCLUDE/SQLCA.BAS examples/orders.bas" Main sample, whose
' first file gives the SQL communication area sqlca and whose last argument
' names the database (the file sample.db in $TQ5DBDIR).

Sub Main()
  Dim item As String * 10, quantity As Long, total As Long
  EXEC SQL WHENEVER SQLERROR GOTO failed;
  EXEC SQL CREATE TABLE IF NOT EXISTS orders (item CHAR(10), quantity INTEGER);
  EXEC SQL DELETE FROM orders;
  item = "apples": quantity = 3
  EXEC SQL INSERT INTO orders (item, quantity) VALUES (:item, :quantity);
  item = "pears": quantity = 5
  EXEC SQL INSERT INTO orders (item, quantity) VALUES (:item, :quantity);
  EXEC SQL COMMIT;

  EXEC SQL DECLARE listing CURSOR FOR SELECT item, quantity FROM orders ORDER BY item;
  EXEC SQL OPEN listing;
  EXEC SQL WHENEVER NOT FOUND GOTO listed;
  Do
    EXEC SQL FETCH listing INTO :item, :quantity;
    Print RTrim$(item) & ": " & quantity
  Loop
listed:
  EXEC SQL WHENEVER NOT FOUND CONTINUE;
  EXEC SQL CLOSE listing;
  EXEC SQL SELECT SUM(quantity) INTO :total FROM orders;
  Print "in all: " & total

  ' A cursor whose query takes a host variable: each OPEN reads the value
  ' it holds then.
  Dim least As Long
  EXEC SQL DECLARE large CURSOR FOR SELECT item FROM orders WHERE quantity >= :least ORDER BY item;
  For least = 3 To 5 Step 2
    EXEC SQL OPEN large;
    EXEC SQL WHENEVER NOT FOUND GOTO counted;
    Do
      EXEC SQL FETCH large INTO :item;
      Print "at least " & least & ": " & RTrim$(item)
    Loop
counted:
    EXEC SQL WHENEVER NOT FOUND CONTINUE;
    EXEC SQL CLOSE large;
  Next
  Exit Sub
failed:
  ' A failure is worth a box: the user has to see it.
  MsgBox "SQL error " & sqlca.sqlcode
End Sub
