' Joining Strings into a String: appends to local, module and by-reference
' String variables, appends of a variable to itself, copies that must not
' see a later append, and the character scans of Mid$ and InStr over
' ASCII and non-ASCII text.
Dim whole As String

Sub AppendTo(t As String, piece As String)
  t = t & piece
End Sub

Sub Main()
  Dim s As String, p As String, copy As String, i As Long
  For i = 1 To 1000
    p = Chr$(65 + (i Mod 26)) & Chr$(97 + (i Mod 7)) & ";"
    s = s & p
    If i = 10 Then copy = s
  Next i
  Print Len(s) & " " & Left$(s, 9) & " " & Right$(s, 6) & " " & copy
  s = "ab"
  s = s & s
  s = s + s
  Print "self: " & s
  AppendTo s, "!"
  AppendTo s, ""
  Print "by reference: " & s
  whole = "start"
  For i = 1 To 3
    whole = whole & i
  Next i
  Print "module: " & whole
  p = "x" & "y" & s & 1 & "z"
  Print "chain: " & p
  s = "aébcé" & "Zab"
  Print "mid: " & Mid$(s, 2, 1) & Mid$(s, 3, 2) & Mid$(s, 6, 3) & " instr: " & InStr(s, "b") & " " & InStr(4, s, "b") & " " & InStr(s, "é") & " " & InStr(3, s, "é") & " " & InStr(s, "Za") & " " & InStr(s, "q") & " " & InStr(9, s, "")
  s = String$(300, "a") & "Za" & String$(300, "b") & "Za"
  Print "long: " & InStr(1, s, "Za") & " " & InStr(303, s, "Za") & " " & InStr(605, s, "Za") & " " & Mid$(s, 301, 2) & " " & Len(s)
End Sub
