' The Like operator: its pattern elements, Null, and invalid patterns.
Sub Test(text As String, pattern As String)
  Dim matches As Variant
  On Error GoTo Invalid
  matches = text Like pattern
  Print "'" & text & "' Like '" & pattern & "': " & matches
  Exit Sub
Invalid:
  Print "'" & text & "' Like '" & pattern & "': error " & Err
  Resume Done
Done:
End Sub

Sub Main()
  Test "abc", "a*"
  Test "abc", "a*d"
  Test "", "*"
  Test "", "?"
  Test "a1", "a#"
  Test "ab", "a#"
  Test "b", "[a-c]"
  Test "b", "[!a-c]"
  Test "!", "[!]"
  Test "-", "[a-]"
  Test "ab", "a[]b"
  Test "ABC", "a?c"
  Test "a", "[c-a]"
  Test "a", "[a"
  Dim v As Variant
  v = Null
  Print "Null Like: " & IsNull(v Like "x") & " " & VarType("a" Like "a")
End Sub
