' A program that reads and writes around its CALLs. The procedure runs on a
' connection of its own and commits its own work: the program's reads never
' hold it up, and a CALL made after reads alone ends the program's reading
' transaction first, so that its next statements see the procedure's row
' and may write. With a cursor open the program's transaction stays as it
' is (ending it would close the cursor): the cursor reads on, and the
' procedure's row shows once the cursor is closed and the program has
' committed. A row the program changed and did not commit makes the
' procedure's change of that row wait, at most the database's lock wait
' (TQ5DBWAIT, 3 seconds here), and fail with the lock's SQLCODE; the CALL's
' answer then carries the warning SQLWARN7 (a line on the console says it
' too). Committed first, the same CALL succeeds.

Function Flag(w As String) As String
  If w = "W" Then Flag = "W" Else Flag = "-"
End Function

Sub Show(what As String)
  Print what & ": sqlcode " & sqlca.sqlcode & ", SQLWARN0 " & Flag(sqlca.sqlwarn0) & ", SQLWARN7 " & Flag(Mid$(sqlca.sqlwarn, 7, 1))
End Sub

' Counts the rows, inserts one of the program's own and commits.
Sub CountThenInsert(label As String, key As Long)
  Dim n As Long, k As Long
  k = key
  EXEC SQL SELECT COUNT(*) INTO :n FROM items;
  Print label & ": " & n & ", sqlcode " & sqlca.sqlcode
  EXEC SQL INSERT INTO items (k, v) VALUES (:k, 0);
  Print "own insert: sqlcode " & sqlca.sqlcode
  EXEC SQL COMMIT;
  Print "commit: sqlcode " & sqlca.sqlcode
End Sub

Sub Main()
  Dim n As Long, v As Long, k As Long, seen As Long
  Dim todo As String * 1
  EXEC SQL DROP TABLE IF EXISTS items;
  EXEC SQL CREATE TABLE items (k INTEGER PRIMARY KEY, v INTEGER);
  EXEC SQL INSERT INTO items (k, v) VALUES (1, 0);
  EXEC SQL COMMIT;

  ' Read, then call a procedure that inserts: it commits at once, and the
  ' program sees its row and writes one of its own.
  EXEC SQL SELECT COUNT(*) INTO :n FROM items;
  Print "before: " & n
  todo = "I"
  k = 2
  EXEC SQL CALL sqlcall!Stretch(:todo, :k);
  Show "insert after a read"
  CountThenInsert "after", 3

  ' The same with a cursor open across the CALL.
  EXEC SQL DECLARE walk CURSOR FOR SELECT k FROM items ORDER BY k;
  EXEC SQL OPEN walk;
  EXEC SQL FETCH walk INTO :seen;
  k = 4
  EXEC SQL CALL sqlcall!Stretch(:todo, :k);
  Show "insert with a cursor open"
  n = 0
  Do While sqlca.sqlcode = 0
    n = n + 1
    EXEC SQL FETCH walk INTO :seen;
  Loop
  Print "fetched: " & n & ", last " & seen & ", sqlcode " & sqlca.sqlcode
  EXEC SQL CLOSE walk;
  EXEC SQL COMMIT;
  CountThenInsert "after the commit", 5

  ' Change a row, then call a procedure that changes the same row.
  EXEC SQL UPDATE items SET v = 10 WHERE k = 1;
  todo = "U"
  k = 1
  EXEC SQL CALL sqlcall!Stretch(:todo, :k);
  Show "update of the row changed"
  EXEC SQL COMMIT;
  EXEC SQL SELECT v INTO :v FROM items WHERE k = 1;
  Print "value: " & v

  ' The same, committed before the CALL.
  EXEC SQL UPDATE items SET v = 20 WHERE k = 1;
  EXEC SQL COMMIT;
  EXEC SQL CALL sqlcall!Stretch(:todo, :k);
  Show "update after a commit"
  EXEC SQL COMMIT;
  EXEC SQL SELECT v INTO :v FROM items WHERE k = 1;
  Print "value: " & v
End Sub
