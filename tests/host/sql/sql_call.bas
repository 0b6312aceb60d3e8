' EXEC SQL CALL of a procedure found in the procedure catalog: the arrays
' travel to it as BLOBs and come back with its results, call after call.

Sub Main()
  Dim location As String * 250
  Dim factor As Long
  Dim values(1 To 4) As Long
  Dim weights(0 To 2) As Double
  Dim i As Integer
  Dim pass As Integer
  location = CurDir$ & "/procs/sqlcall!Stretch"
  ' One catalog row for the name, wherever an earlier run placed it.
  EXEC SQL DELETE FROM tq5cli.procedures WHERE procschema = 'TESTS' AND procname = 'Stretch';
  EXEC SQL WHENEVER SQLERROR GOTO failed;
  EXEC SQL INSERT INTO tq5cli.procedures (procschema, procname, definer, proc_location, language)
    VALUES ('TESTS', 'Stretch', 'TESTS', :location, 'BASIC');
  EXEC SQL COMMIT;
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
