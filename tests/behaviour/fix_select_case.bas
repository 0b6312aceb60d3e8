' Select Case over Integers, Strings and Variants: single values, lists,
' ranges, Is, Else, nested blocks and blocks inside loops.
Function Classify(i As Integer) As String
  Select Case i
    Case 1
      Classify = "one"
    Case 2, 3
      Classify = "two or three"
    Case 4 To 6, 9
      Classify = "four to six or nine"
    Case Is >= 10
      Classify = "ten or more"
    Case Else
      Classify = "other"
  End Select
End Function

Function Word(s As String) As String
  Select Case s
    Case "apple", "pear"
      Word = "fruit"
    Case "b" To "d"
      Word = "b to d"
    Case Is < "a"
      Word = "before a"
    Case Else
      Word = "word"
  End Select
End Function

Function Kind(v As Variant) As String
  Select Case v
    Case 1, 2
      Kind = "small"
    Case "x"
      Kind = "x"
    Case 3 To 5
      Kind = "middle"
    Case Else
      Kind = "else"
  End Select
End Function

Sub Main()
  Dim i As Integer, j As Integer, text As String, v As Variant

  For i = 0 To 11
    text = text & i & ":" & Classify(i) & " "
  Next i
  Print text

  Print Word("apple") & " " & Word("pear") & " " & Word("c") & " " & Word("A") & " " & Word("zebra")

  v = 2
  text = Kind(v)
  v = "x"
  text = text & " " & Kind(v)
  v = 4
  text = text & " " & Kind(v)
  v = 7.5
  Print text & " " & Kind(v)

  ' Is after other cases, inside a loop; no Case Else.
  text = ""
  For i = 1 To 6
    Select Case i
      Case 1
        text = text & "a"
      Case 2, 3
        text = text & "b"
      Case Is > 4
        text = text & "c"
    End Select
  Next i
  Print "Is in a loop: " & text

  ' Nested blocks.
  text = ""
  For i = 1 To 3
    For j = 1 To 2
      Select Case i
        Case 1, 3
          Select Case j
            Case 1
              text = text & "(" & i & ",one)"
            Case Else
              text = text & "(" & i & ",else)"
          End Select
        Case Else
          text = text & "[" & i & "," & j & "]"
      End Select
    Next j
  Next i
  Print "Nested: " & text

  ' A Case Else that is the only case, and an empty Case body.
  text = ""
  For i = 1 To 3
    Select Case i
      Case 2
      Case Else
        text = text & i
    End Select
  Next i
  Select Case 5
    Case Else
      text = text & " only else"
  End Select
  Print "Empty case: " & text
End Sub
