' Mid$, Left$, Right$ and InStr on a long String built by appending: at its
' start, at its end, past its end, with length 0 and lengths past the end;
' and comparisons of the String results of built-ins, which order their
' texts as comparisons of String variables do.
Function Caught(code As Integer) As String
  Caught = "error " & code
End Function

Function MidOf(s As String, start As Long, length As Long) As String
  On Error Resume Next
  MidOf = "[" & Mid$(s, start, length) & "]"
  If Err Then MidOf = Caught(Err)
End Function

Function RestOf(s As String, start As Long) As String
  On Error Resume Next
  RestOf = "[" & Mid$(s, start) & "]"
  If Err Then RestOf = Caught(Err)
End Function

Function Ends(s As String, count As Long) As String
  On Error Resume Next
  Ends = "[" & Left$(s, count) & "|" & Right$(s, count) & "]"
  If Err Then Ends = Caught(Err)
End Function

Function Found(start As Long, s As String, sought As String) As String
  On Error Resume Next
  Found = "" & InStr(start, s, sought)
  If Err Then Found = Caught(Err)
End Function

Sub Main()
  Dim s As String, i As Long, n As Long, v As Variant
  For i = 1 To 1000
    s = s & Chr$(65 + (i Mod 26)) & Chr$(97 + (i Mod 7)) & ";"
  Next i
  s = s & "<end>"
  n = Len(s)
  Print "length: " & n
  Print "Mid$ from the start: " & MidOf(s, 1, 1) & " " & MidOf(s, 1, 6) & " " & MidOf(s, 2, 0)
  Print "Mid$ inside: " & MidOf(s, 1500, 4) & " " & MidOf(s, 2998, 3) & " " & MidOf(s, 2999, 1)
  Print "Mid$ at the end: " & MidOf(s, n, 1) & " " & MidOf(s, n - 4, 5) & " " & MidOf(s, n - 1, 9) & " " & RestOf(s, n - 2)
  Print "Mid$ past the end: " & MidOf(s, n + 1, 1) & " " & MidOf(s, n + 100, 5) & " " & RestOf(s, n + 1)
  Print "Mid$ refused: " & MidOf(s, 0, 1) & " " & MidOf(s, -3, 2) & " " & MidOf(s, 5, -1) & " " & MidOf(s, 0, 0)
  Print "Left$ and Right$: " & Ends(s, 0) & " " & Ends(s, 1) & " " & Ends(s, 7) & " " & Len(Left$(s, n + 5)) & " " & Len(Right$(s, n)) & " " & Ends(s, -1)
  v = s
  Print "Variant Mid: " & Mid(v, 1, 3) & " " & Mid(v, n - 2) & " [" & Mid(v, n + 1, 2) & "] " & IsNull(Mid(Null, 1, 1))
  Print "InStr: " & Found(1, s, "Ab") & " " & Found(1, s, "Za") & " " & Found(80, s, "Za") & " " & Found(1, s, "<end>") & " " & Found(n - 4, s, "<end>") & " " & Found(n - 3, s, "<end>")
  Print "InStr empty and past the end: " & Found(n, s, "") & " " & Found(n + 1, s, "") & " " & Found(n + 1, s, ">") & " " & Found(1, s, "zz") & " " & Found(0, s, "A")
  Print "InStr Variant: " & InStr(2990, v, "d>") & " " & InStr(1, v, "ab", 1) & " " & InStr(1, v, "AB", 0)

  Dim count As Long, before As Long, after As Long
  For i = 1 To n
    If Mid$(s, i, 1) = "Z" Then count = count + 1
    If Mid$(s, i, 1) < "B" Then before = before + 1
    If "f" < Mid$(s, i, 1) Then after = after + 1
  Next i
  Print "compared: " & count & " " & before & " " & after
  Print "built-in results: " & (Left$(s, 2) = "Bb") & " " & (Left$(s, 2) <> "Bb") & " " & (Right$(s, 3) > "nd") & " " & (LCase$(Left$(s, 1)) < UCase$("a")) & " " & (Mid$(s, 2, 2) >= "b;")
End Sub
