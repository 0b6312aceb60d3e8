' Cursors whose declarations use host variables: each OPEN binds the values
' the variables hold at the OPEN, so a cursor opened twice with different
' values reads different rows; one bound to a local, one to a module-level
' variable.
Dim hi As Long

Sub Walk(lo As Long)
  Dim k As Long, shown As String, ended As Long
  EXEC SQL DECLARE c2 CURSOR FOR SELECT k FROM t4 WHERE k >= :lo ORDER BY k;
  EXEC SQL OPEN c2;
  shown = "from " & lo & ":"
  Do
    EXEC SQL FETCH c2 INTO :k;
    ended = sqlca.sqlcode
    If ended <> 0 Then Exit Do
    shown = shown & " " & k
  Loop
  EXEC SQL CLOSE c2;
  MsgBox shown & " (" & ended & ")"
End Sub

Sub Main()
  Dim k As Long, lo As Long, shown As String
  EXEC SQL DROP TABLE IF EXISTS t4;
  EXEC SQL CREATE TABLE t4 (k INTEGER);
  For k = 1 To 5
    EXEC SQL INSERT INTO t4 (k) VALUES (:k);
  Next
  ' A local, changed between two OPENs of one cursor.
  EXEC SQL DECLARE c1 CURSOR FOR SELECT k FROM t4 WHERE k >= :lo AND k <= :hi ORDER BY k;
  For lo = 2 To 4 Step 2
    hi = lo + 1
    EXEC SQL OPEN c1;
    shown = lo & " to " & hi & ":"
    Do
      EXEC SQL FETCH c1 INTO :k;
      If sqlca.sqlcode <> 0 Then Exit Do
      shown = shown & " " & k
    Loop
    EXEC SQL CLOSE c1;
    MsgBox shown
  Next
  ' A parameter in another procedure, called twice.
  Walk 3
  Walk 5
End Sub
