' Each kind of refusal has its own SQLCODE and SQLSTATE, the same on every
' database: an unknown table -204, an unknown column named by an INSERT
' -206, a NULL into a NOT NULL column -407, a duplicate key -803, a check
' -545; NaN and the infinities are no number a Double holds (-302, SQLSTATE
' 22003), and the variable keeps its value.

Sub Show(what As String)
  MsgBox what & ": " & sqlca.sqlcode & " " & sqlca.sqlstate
  EXEC SQL ROLLBACK;
End Sub

Sub Main()
  Dim d As Double
  EXEC SQL DROP TABLE IF EXISTS coded;
  EXEC SQL CREATE TABLE coded (k INTEGER PRIMARY KEY, name VARCHAR(10) NOT NULL, n INTEGER CHECK (n > 0));
  EXEC SQL INSERT INTO coded (k, name, n) VALUES (1, 'one', 1);
  EXEC SQL COMMIT;
  EXEC SQL INSERT INTO no_such_table (k) VALUES (2);
  Show "unknown table"
  EXEC SQL INSERT INTO coded (k, no_such_column) VALUES (2, 'two');
  Show "unknown column"
  EXEC SQL INSERT INTO coded (k, name, n) VALUES (2, NULL, 2);
  Show "NULL into NOT NULL"
  EXEC SQL INSERT INTO coded (k, name, n) VALUES (1, 'again', 1);
  Show "duplicate key"
  EXEC SQL INSERT INTO coded (k, name, n) VALUES (3, 'three', -3);
  Show "check"
  d = 1.5
  EXEC SQL SELECT 'NaN' INTO :d FROM coded;
  Show "NaN"
  EXEC SQL SELECT 'Infinity' INTO :d FROM coded;
  Show "Infinity"
  EXEC SQL SELECT '-Infinity' INTO :d FROM coded;
  Show "-Infinity"
  MsgBox "d kept " & d
End Sub
