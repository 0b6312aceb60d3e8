' Branches and loops.
Sub Main()
  Dim i As Integer, total As Long, text As String

  For i = 1 To 10 Step 3
    text = text & i & " "
  Next i
  Print "For step: " & text

  total = 0
  For i = 10 To 1 Step -1
    If i = 4 Then Exit For
    total = total + i
  Next i
  Print "Down to 5: " & total

  For i = 1 To 4
    If i Mod 2 = 0 Then
      Print i & " is even"
    ElseIf i = 1 Then
      Print i & " is one"
    Else
      Print i & " is odd"
    End If
  Next i

  i = 0
  Do While i < 3
    i = i + 1
  Loop
  Print "Do While: " & i

  Do
    i = i * 2
  Loop Until i > 20
  Print "Loop Until: " & i

  i = 5
  While i > 0
    i = i - 2
  Wend
  Print "While: " & i

  i = 0
Again:
  i = i + 1
  If i < 3 Then GoTo Again
  Print "GoTo: " & i
End Sub
