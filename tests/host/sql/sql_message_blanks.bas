' The message in sqlca.sqlerrmc is padded with blanks, as the String * 70
' it is declared as: blanks follow its sqlerrml bytes, so that RTrim$
' gives it, and no NUL is left; the same for a refusal of the database's,
' for one of the client's own (a CALL that no procedure server answers)
' and after a success, which leaves no message.

Function YesNo(b As Integer) As String
  If b = 0 Then YesNo = "no" Else YesNo = "yes"
End Function

Sub Show(what As String)
  Print what & ": failed " & YesNo(sqlca.sqlcode < 0) & ", a NUL at " & InStr(sqlca.sqlerrmc, Chr$(0)) & _
        ", blanks after sqlerrml " & YesNo(Mid$(sqlca.sqlerrmc, sqlca.sqlerrml + 1) = Space$(70 - sqlca.sqlerrml))
  EXEC SQL ROLLBACK;
End Sub

Sub Main()
  Dim location As String * 250
  Dim n As Long
  EXEC SQL INSERT INTO no_such_table (k) VALUES (2);
  Show "unknown table"
  location = "/nowhere/lib!Entry"
  EXEC SQL CALL :location(:n);
  Show "no procedure server"
  Print "after a success: [" & RTrim$(sqlca.sqlerrmc) & "] " & sqlca.sqlerrml
End Sub
