' A CALL of a procedure that the catalog does not hold: the lookup says
' so, and the call is not made; the SQLCA holds -444 and the lookup's
' message (no procedure server runs for this program).

Sub Main()
  Dim n As Long
  n = 1
  EXEC SQL CALL nosuchlib!Nothing(:n);
  Print "sqlcode " & sqlca.sqlcode
  Print "tokens " & Left$(sqlca.sqlerrmc, sqlca.sqlerrml)
  Print "n " & n
End Sub
