' A fixed-length String passed to a by-reference String parameter of a
' Declare'd routine goes through a copy that comes back into it after each
' call and is then let go: a thousand calls hold no more than one.
Declare Function getppid Lib "libc.so.6" (text As String) As Long

Sub Main()
  Dim f As String * 9
  Dim r As String
  Dim i As Integer
  Const FiveTwo = 5 + 2 * 256
  For i = 1 To 1000
    f = Chr$(&H12) & Chr$(&H34) & Chr$(&H5C)
    r = dataDec(f, FiveTwo, 64)
  Next
  Print "[" & r & "] [" & RTrim$(f) & "] " & Len(f)
  For i = 1 To 1000
    r = dataDec(f, FiveTwo, 0)
  Next
  Print "[" & r & "]"
  f = "kept"
  For i = 1 To 1000
    If getppid(f) <= 0 Then Print "no parent"
  Next
  Print "[" & f & "]"
End Sub
