' Numbers read into host variables are checked: a value beyond the variable's
' type is refused with -302 (22003), a text that is no number with -420
' (22018), and the variable keeps its value; a value that fits is read,
' a fraction cut toward zero.

Sub Show(what As String)
  MsgBox what & ": " & sqlca.sqlcode & " " & sqlca.sqlstate
End Sub

Sub Main()
  Dim small As Integer, whole As Long, real As Double
  EXEC SQL DROP TABLE IF EXISTS fetched;
  EXEC SQL CREATE TABLE fetched (k INTEGER, n BIGINT, t VARCHAR(12), d DOUBLE PRECISION);
  EXEC SQL INSERT INTO fetched VALUES (1, 100000, 'abc', 2.75);
  EXEC SQL INSERT INTO fetched VALUES (2, -32768, ' 42 ', -1e300);
  EXEC SQL INSERT INTO fetched VALUES (3, 99999999999, '', 0);
  small = 7
  EXEC SQL SELECT n INTO :small FROM fetched WHERE k = 1;
  Show "100000 into Integer, kept " & small
  EXEC SQL SELECT n INTO :small FROM fetched WHERE k = 2;
  Show "-32768 into Integer, " & small
  whole = 7
  EXEC SQL SELECT t INTO :whole FROM fetched WHERE k = 1;
  Show "abc into Long, kept " & whole
  EXEC SQL SELECT t INTO :whole FROM fetched WHERE k = 3;
  Show "empty text into Long, kept " & whole
  EXEC SQL SELECT n INTO :whole FROM fetched WHERE k = 3;
  Show "99999999999 into Long, kept " & whole
  EXEC SQL SELECT t INTO :whole FROM fetched WHERE k = 2;
  Show "' 42 ' into Long, " & whole
  EXEC SQL SELECT d INTO :small FROM fetched WHERE k = 1;
  Show "2.75 into Integer, " & small
  EXEC SQL SELECT d INTO :small FROM fetched WHERE k = 2;
  Show "-1e300 into Integer, kept " & small
  EXEC SQL SELECT d INTO :real FROM fetched WHERE k = 2;
  Show "-1e300 into Double, " & real
  EXEC SQL SELECT t INTO :real FROM fetched WHERE k = 1;
  Show "abc into Double, kept " & real
End Sub
