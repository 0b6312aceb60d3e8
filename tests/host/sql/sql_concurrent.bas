' One program run many times at once: each run precompiles the same package
' and runs its statements, whatever the other runs do at the same time.

Sub Main()
  Dim k As Long, lo As Long, total As Long, shown As String, ended As Long
  EXEC SQL DECLARE numbers CURSOR FOR
    SELECT k FROM (SELECT 1 AS k UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4) AS d
    WHERE k >= :lo ORDER BY k;
  lo = 3
  EXEC SQL OPEN numbers;
  shown = "from " & lo & ":"
  Do
    EXEC SQL FETCH numbers INTO :k;
    ended = sqlca.sqlcode
    If ended <> 0 Then Exit Do
    shown = shown & " " & k
  Loop
  EXEC SQL CLOSE numbers;
  MsgBox shown & " (" & ended & ")"
  EXEC SQL SELECT COUNT(*) INTO :total FROM (SELECT 1 AS k UNION ALL SELECT 2) AS d WHERE k <= :lo;
  MsgBox "counted: " & total & " (" & sqlca.sqlcode & ")"
End Sub
