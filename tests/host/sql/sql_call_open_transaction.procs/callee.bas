' The procedure that sql_call_open_transaction.bas calls: "I" inserts the
' row k, "U" adds 1 to the value of the row k. A failed statement's sqlcode
' is the answer, in the SqlcaRecord of INCLUDE/SQLCA.BAS (built first).
Sub Stretch(todo As String, k As Long, ind() As Integer, sqlca As SqlcaRecord)
  If Left$(todo, 1) = "I" Then
    EXEC SQL INSERT INTO items (k, v) VALUES (:k, 0);
  Else
    EXEC SQL UPDATE items SET v = v + 1 WHERE k = :k;
  End If
End Sub
