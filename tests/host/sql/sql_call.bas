' EXEC SQL CALL of a procedure found in the procedure catalog, where its
' build placed it: the arrays travel to it as BLOBs and come back with its
' results, call after call.

Sub Main()
  Dim factor As Long
  Dim values(1 To 4) As Long
  Dim weights(0 To 2) As Double
  Dim i As Integer
  Dim pass As Integer
  EXEC SQL WHENEVER SQLERROR GOTO failed;
  For i = 1 To 4
    values(i) = i
  Next i
  For i = 0 To 2
    weights(i) = i + 1
  Next i
  For pass = 1 To 2
    factor = pass + 1
    EXEC SQL CALL sqlcall!Stretch(:factor, :values, :weights);
    Print "call " & pass & ": factor " & factor
    Print "values " & values(1) & " " & values(2) & " " & values(3) & " " & values(4)
    Print "weights " & weights(0) & " " & weights(1) & " " & weights(2)
  Next pass
  Exit Sub
failed:
  Print "SQL error " & sqlca.sqlcode & ": " & Trim$(sqlca.sqlerrmc)
End Sub
