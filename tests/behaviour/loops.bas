' Select Case in a loop; Do loops of every form; For with Step; nested loops with Exit.
Function Kind(n As Integer) As String
  Select Case n
    Case 1
      Kind = "one"
    Case 2, 3
      Kind = "two or three"
    Case 4 To 6
      Kind = "four to six"
    Case Is > 7
      Kind = "above seven"
    Case Else
      Kind = "other"
  End Select
End Function

Sub Main()
  Dim i As Integer, j As Integer, n As Integer, text As String
  For i = 0 To 9
    Print i & ": " & Kind(i)
  Next i

  Select Case "b"
    Case "a"
      Print "text a"
    Case "b", "c"
      Print "text b or c"
  End Select

  n = 0
  Do While n < 5
    n = n + 2
  Loop
  Print "Do While: " & n
  Do Until n = 0
    n = n - 1
  Loop
  Print "Do Until: " & n
  Do
    n = n + 3
  Loop While n < 10
  Print "Loop While: " & n
  Do
    n = n - 4
  Loop Until n < 0
  Print "Loop Until: " & n
  Do
    n = n + 1
    If n = 3 Then Exit Do
  Loop
  Print "Exit Do: " & n

  text = ""
  For i = 10 To 0 Step -5
    text = text & i & " "
  Next i
  Print "Step -5: " & text
  Dim d As Double
  text = ""
  For d = 1 To 2 Step 0.5
    text = text & d & " "
  Next d
  Print "Step 0.5: " & text

  text = ""
  For i = 1 To 3
    For j = 1 To 3
      If j > i Then Exit For
      text = text & i & j & " "
    Next j
  Next i
  Print "nested: " & text
  n = 0
  For i = 1 To 100
    Do While True
      n = n + 1
      If n Mod 4 = 0 Then Exit Do
    Loop
    If n >= 12 Then Exit For
  Next i
  Print "Exit in nested loops: " & i & " " & n
End Sub
