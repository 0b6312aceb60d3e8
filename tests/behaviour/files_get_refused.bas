' A Get # that is refused because the file stores a length it cannot hold
' changes nothing: the Variant keeps its value, and no member of a Type is
' overwritten, not even those read before the bad one.
Type Rec
  n As Integer
  v As Variant
  s As String
  l As Long
End Type

Sub Main()
  Dim v As Variant, r As Rec, tag As Integer, length As Long, n As Integer, s As String
  On Error Resume Next

  ' A Variant String of 1000 bytes in a file of 9.
  Open "variant.bin" For Binary As #1
  tag = 8: length = 1000
  Put #1, 1, tag
  Put #1, , length
  Put #1, , "abc"
  v = "old"
  Get #1, 1, v
  Print "variant " & Err & " " & TypeName(v) & " [" & v & "]"
  Err = 0
  v = 12
  Get #1, 1, v
  Print "number " & Err & " " & TypeName(v) & " [" & v & "]"
  Err = 0
  Close #1

  ' A record whose String member says 1000 bytes, in records of 40: the
  ' Integer and the Variant before it are read first, then refused.
  Open "records.dat" For Binary As #1
  n = 7: v = "new": length = 1000
  Put #1, 1, n
  Put #1, , v
  Put #1, , length
  Close #1
  Open "records.dat" For Random As #1 Len = 40
  r.n = 1: r.v = "kept": r.s = "same": r.l = 2
  Get #1, 1, r
  Print "record " & Err & " " & r.n & " " & r.v & " " & r.s & " " & r.l
  Err = 0

  ' A whole record is stored whole.
  r.n = 5: r.v = 2.5: r.s = "text": r.l = 70000
  Put #1, 2, r
  r.n = 0: r.v = Empty: r.s = "": r.l = 0
  Get #1, 2, r
  Print "whole " & Err & " " & r.n & " " & r.v & " " & r.s & " " & r.l
  Close #1

  ' A Random String that says more than its record keeps its value.
  Open "strings.dat" For Random As #1 Len = 8
  length = 6
  Put #1, 1, length
  s = "kept"
  Get #1, 1, s
  Print "string " & Err & " [" & s & "]"
  Close #1
  Kill "*.bin"
  Kill "*.dat"
End Sub
