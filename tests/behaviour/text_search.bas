' InStr in its compare modes, StrComp, the Mid$ statement, LSet and RSet
' of texts and of records.
Type Pair
  a As Integer
  b As Integer
End Type

Type Triple
  a As Integer
  b As Integer
  c As Integer
End Type
Function Caught(code As Integer) As String
  Caught = "error " & code
End Function

Sub Main()
  Dim s As String, v As Variant, f As String * 6
  Print "InStr: " & InStr("abcabc", "ca") & " " & InStr(4, "abcabc", "bc") & " " & InStr(3, "abc", "") & " " & InStr(4, "abc", "") & " " & InStr(5, "abc", "x")
  Print "binary: " & InStr(1, "aBc", "b", 0) & " text: " & InStr(1, "aBc", "b", 1) & " " & InStr(1, "aBc", "B", 262)
  Print "InStr Null: " & IsNull(InStr(1, Null, "x")) & " InStrB: " & InStrB(2, "abcabc", "a")
  Print "StrComp: " & StrComp("ab", "abc") & " " & StrComp("abc", "ab") & " " & StrComp("abc", "ABC") & " " & StrComp("abc", "ABC", 1) & " " & IsNull(StrComp(Null, "a"))
  On Error Resume Next
  v = InStr(1, "abc", "a", 257)
  Print "compare 257: " & Caught(Err)
  Err = 0
  v = InStr(0, "abc", "a")
  Print "start 0: " & Caught(Err)
  Err = 0
  On Error GoTo 0

  s = "abcdef"
  Mid$(s, 2, 2) = "XYZ"
  Print "Mid$ statement: " & s
  Mid$(s, 5) = "123456"
  Print "to the end: " & s
  Mid$(s, 2, 0) = "x"
  Print "length 0: " & s
  On Error Resume Next
  Mid$(s, 7, 1) = "x"
  Print "beyond the end: " & Caught(Err) & " " & s
  Err = 0
  On Error GoTo 0
  v = 12345
  Mid(v, 2, 3) = "abc"
  Print "Mid on a Variant: " & v & " " & TypeName(v)

  s = "xyz"
  LSet s = "abcdef"
  Print "LSet: [" & s & "]"
  s = "xyz"
  RSet s = "ab"
  Print "RSet: [" & s & "]"
  LSet s = "a"
  Print "LSet short: [" & s & "]"
  f = "123456"
  RSet f = "ab"
  Print "RSet fixed: [" & f & "]"
  v = "wxyz"
  RSet v = "q"
  Print "RSet Variant: [" & v & "]"

  Dim p As Pair, t As Triple
  p.a = 1: p.b = 2
  t.a = 7: t.b = 8: t.c = 9
  LSet t = p
  Print "LSet record: " & t.a & " " & t.b & " " & t.c
  t.a = 5: t.b = 6
  LSet p = t
  Print "LSet to a smaller record: " & p.a & " " & p.b
End Sub
