' The procedure that sql_call_open_transaction.bas calls: "I" inserts the
' row k, "U" adds 1 to the value of the row k. A failed statement's sqlcode
' is the answer.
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

Sub Stretch(todo As String, k As Long, ind() As Integer, sqlca As SqlcaRecord)
  If Left$(todo, 1) = "I" Then
    EXEC SQL INSERT INTO items (k, v) VALUES (:k, 0);
  Else
    EXEC SQL UPDATE items SET v = v + 1 WHERE k = :k;
  End If
End Sub
