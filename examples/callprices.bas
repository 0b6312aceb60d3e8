' Calls the stored procedures of examples/prices/prices.bas, which Dorvik
' built into the library prices and cataloged, through the procedure
' server with EXEC SQL CALL: run by
' Tavrun "INCLUDE/SQLCA.BAS examples/callprices.bas" Main sample
' while the server runs (scripts/demo.sh starts one).

Sub Main()
  Dim cents As Long, percent As Double
  Dim item As String * 30
  EXEC SQL WHENEVER SQLERROR GOTO failed;
  cents = 1999: percent = 20
  EXEC SQL CALL prices!Gross(:cents, :percent);
  Print "1999 cents with 20% tax: "; cents; " cents"
  item = "pears"
  EXEC SQL CALL prices!Label(:item, :cents);
  Print "label: "; RTrim$(item)
  Exit Sub
failed:
  Print "SQL error "; sqlca.sqlcode; ": "; Trim$(sqlca.sqlerrmc)
End Sub
