' Len, LenB, Asc and Chr$ on Strings and Variants, and numbers joined to
' text.
Sub Main()
  Dim s As String, v As Variant, i As Integer, n As Variant
  s = "hello": v = s
  Print "Len: " & Len(s) & " " & LenB(s) & " " & Len("hello") & " " & Len(v) & " " & VarType(Len(v)) & " " & VarType(Len(s)) & " " & Len("")
  v = 12345: Print "Len of a number Variant: " & Len(v) & " " & Len(CStr(-1.5))
  n = Null: Print "Len of Null: " & VarType(Len(n))
  s = "a" & Chr$(240) & "b": v = s
  Print "a String and its Variant count the same characters: " & (Len(s) = Len(v))
  s = "a😀b": v = s
  Print "also beyond the 16-bit characters: " & (Len(s) = Len(v)) & " " & (Len(CVar("😀")) = Len("😀"))
  i = 65: Print "Asc and Chr$: " & Chr$(i) & Chr(i + 1) & " " & VarType(Chr(i)) & " " & Asc("abc") & " " & Asc(Chr$(0)) & " " & Len(Chr$(0)) & " " & Asc(Chr$(126))
  On Error Resume Next
  Err = 0: i = Asc(""): Print "Asc of empty text: " & Err
  v = "A": Err = 0: i = Asc(v): Print "Asc of a Variant: " & Err & " " & i
  Err = 0: i = Asc(n): Print "Asc of Null: " & Err
  On Error GoTo 0
  Print "joined: " & 1 & 2.5 & -3 & 1.5@ & "|" & 7 + 1 & "|" & "7" + "1"
End Sub
