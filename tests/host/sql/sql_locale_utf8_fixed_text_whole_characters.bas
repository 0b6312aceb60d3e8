' Accented names assigned to a fixed-length String host variable keep the
' whole characters that fit, blank-filled, so the row inserted holds text
' that the database takes, and reads back whole. A name too long for the
' String * n that a FETCH or a SELECT INTO fills comes back the same way:
' its whole characters, blank-filled, the indicator holding the bytes of
' the whole name.

Sub Main()
  Dim nm As String * 6, back As String * 12, n As Long, chars As Long
  Dim full As String * 20, six As String * 6, four As String * 4
  Dim sixInd As Integer, fourInd As Integer
  EXEC SQL WHENEVER SQLERROR GOTO failed;
  EXEC SQL DROP TABLE IF EXISTS people;
  EXEC SQL CREATE TABLE people (id INTEGER, name VARCHAR(20));
  nm = "Zoë Ångström"
  EXEC SQL INSERT INTO people VALUES (1, :nm);
  nm = "aééé"
  EXEC SQL INSERT INTO people VALUES (2, :nm);
  EXEC SQL SELECT COUNT(*) INTO :n FROM people;
  Print "rows"; n
  For n = 1 To 2
    EXEC SQL SELECT name, LENGTH(RTRIM(name)) INTO :back, :chars FROM people WHERE id = :n;
    Print n; "[" & RTrim$(back) & "]"; chars
  Next
  full = "Zoë Ångström"
  EXEC SQL INSERT INTO people VALUES (3, :full);
  EXEC SQL DECLARE names CURSOR FOR SELECT id, name, name FROM people WHERE id >= 2 ORDER BY id;
  EXEC SQL OPEN names;
  Do
    EXEC SQL FETCH names INTO :n, :six :sixInd, :four :fourInd;
    If sqlca.sqlcode <> 0 Then Exit Do
    Print "fetch"; n; "[" & six & "]"; LenB(six); sixInd; "[" & four & "]"; LenB(four); fourInd
  Loop
  EXEC SQL CLOSE names;
  six = ""
  four = ""
  EXEC SQL SELECT name, name INTO :six :sixInd, :four :fourInd FROM people WHERE id = 3;
  Print "select [" & six & "]"; LenB(six); sixInd; "[" & four & "]"; LenB(four); fourInd; sqlca.sqlwarn0
  Exit Sub
failed:
  Print "SQL error " & sqlca.sqlcode & ": " & Trim$(sqlca.sqlerrmc)
End Sub
