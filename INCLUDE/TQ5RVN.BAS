' The helper library tq5rvn for procedures: name "tq5rvn.bas" in a build's
' module list (or this file in Tavrun's file list) and call these.
'
' A connection of the procedure's own: opendb fills the pair, closedb
' frees it (-2 when the pair names no open connection).
Type TQ5RVNHandles
  environment As Long
  connection As Long
End Type
Declare Function opendb Lib "tq5rvn" (ByVal database As String, ByVal userId As String, ByVal password As String, handles As TQ5RVNHandles) As Integer
Declare Function closedb Lib "tq5rvn" (handles As TQ5RVNHandles) As Integer
' Another stored procedure, called through the procedure server.
Declare Function rvnproc Lib "tq5rvn" (ByVal procedure As String, data As Any, inputArea As Any, outputArea As Any, ca As Any) As Long
' Addresses cross as Doubles equal to them.
Declare Function addr Lib "tq5rvn" (variable As Any) As Double
Declare Function addrStr Lib "tq5rvn" (ByVal text As String) As Double
' A whole array, as in addrarray(values()): the address of its elements, 0
' while it has none.
Declare Function addrarray Lib "tq5rvn" (values As Any) As Double
Declare Function dataStr Lib "tq5rvn" (ByVal address As Double) As String
Declare Function dataInt Lib "tq5rvn" (ByVal address As Double) As Integer
Declare Function dataLng Lib "tq5rvn" (ByVal address As Double) As Long
Declare Function dataDbl Lib "tq5rvn" (ByVal address As Double) As Double
' The text of a packed decimal in the String buffer, written over it:
' precision in the low byte of the word, scale in the next; the text needs
' the precision rounded up to odd, plus 3 bytes. The buffer goes by
' reference, so the routine sees the String itself and never writes past
' it, whatever size says; size can only make the room smaller. Empty, the
' buffer unchanged, when the text does not fit.
Declare Function dataDec Lib "tq5rvn" (buffer As String, ByVal precisionScale As Long, ByVal size As Long) As String
