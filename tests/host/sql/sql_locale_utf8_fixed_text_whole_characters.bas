' Accented names assigned to a fixed-length String host variable keep the
' whole characters that fit, blank-filled, so the row inserted holds text
' that the database takes, and reads back whole.

Sub Main()
  Dim nm As String * 6, back As String * 12, n As Long, chars As Long
  EXEC SQL WHENEVER SQLERROR GOTO failed;
  EXEC SQL DROP TABLE IF EXISTS people;
  EXEC SQL CREATE TABLE people (id INTEGER, name VARCHAR(20));
  nm = "Zoë Ångström"
  EXEC SQL INSERT INTO people VALUES (1, :nm);
  nm = "aééé"
  EXEC SQL INSERT INTO people VALUES (2, :nm);
  EXEC SQL SELECT COUNT(*) INTO :n FROM people;
  Print "rows"; n
  For n = 1 To 2
    EXEC SQL SELECT name, LENGTH(RTRIM(name)) INTO :back, :chars FROM people WHERE id = :n;
    Print n; "[" & RTrim$(back) & "]"; chars
  Next
  Exit Sub
failed:
  Print "SQL error " & sqlca.sqlcode & ": " & Trim$(sqlca.sqlerrmc)
End Sub
