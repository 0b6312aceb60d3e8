' A text that a procedure gives back into a fixed-length String comes back
' as a SELECT INTO gives it: padded with blanks, and a text longer than the
' variable is cut with the truncation warning, SQLWARN0 and SQLWARN1, and
' its whole length in the indicator.

Sub Show(what As String, label As String, ind As Integer)
  Print what & ": [" & RTrim$(label) & "] length " & Len(RTrim$(label)) & ", NUL at " & _
    InStr(label, Chr$(0)) & ", warnings " & (sqlca.sqlwarn0 = "W") & " " & _
    (Left$(sqlca.sqlwarn, 1) = "W") & ", indicator " & ind
End Sub

Sub Main()
  Dim code As Long, price As Double
  Dim label As String * 20, ind As Integer
  EXEC SQL WHENEVER SQLERROR GOTO failed;
  code = 7
  EXEC SQL CALL sqlcall!Stretch(:code, :label :ind, :price);
  Show "call", label, ind
  Print "same as the text: " & (RTrim$(label) = "item number 7") & " price " & price
  EXEC SQL DROP TABLE IF EXISTS labels;
  EXEC SQL CREATE TABLE labels (code INTEGER, label VARCHAR(60));
  EXEC SQL INSERT INTO labels VALUES (7, 'item number 7');
  EXEC SQL COMMIT;
  EXEC SQL SELECT label INTO :label :ind FROM labels WHERE code = 7;
  Show "select", label, ind
  code = 120
  EXEC SQL CALL sqlcall!Stretch(:code, :label :ind, :price);
  Show "long call", label, ind
  EXEC SQL INSERT INTO labels VALUES (120, 'item number 120 of the long catalogue of the shop');
  EXEC SQL SELECT label INTO :label :ind FROM labels WHERE code = 120;
  Show "long select", label, ind
  Exit Sub
failed:
  Print "SQL error " & sqlca.sqlcode & ": " & Trim$(sqlca.sqlerrmc)
End Sub
