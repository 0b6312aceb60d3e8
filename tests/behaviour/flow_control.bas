' Control flow: GoSub and Return inside loops, On n GoTo and On n GoSub,
' Select Case with Is, ranges and lists over numbers and Strings, nested
' loops with Exit, For with negative and fractional Steps and a counter
' changed inside the loop.
Function Grade(n As Integer) As String
  Select Case n
    Case Is < 0, Is > 100
      Grade = "invalid"
    Case 90 To 100
      Grade = "A"
    Case 75 To 89, 70
      Grade = "B"
    Case 50 To 69
      Grade = "C"
    Case Else
      Grade = "F"
  End Select
End Function

Function Kind(s As String) As String
  Select Case s
    Case "apple", "banana"
      Kind = "fruit"
    Case "c" To "cz"
      Kind = "c-word"
    Case Is >= "x"
      Kind = "late"
    Case ""
      Kind = "empty"
    Case Else
      Kind = "other"
  End Select
End Function

Function Sign(d As Double) As String
  Select Case d
    Case Is < 0
      Sign = "-"
    Case 0
      Sign = "0"
    Case 0.25 To 0.75
      Sign = "mid"
    Case Else
      Sign = "+"
  End Select
End Function

Function Route(n As Integer) As String
  On n GoTo One, Two, Three
  Route = "none"
  Exit Function
One:
  Route = "one"
  Exit Function
Two:
  Route = "two"
  Exit Function
Three:
  Route = "three"
End Function

Sub Main()
  Dim i As Integer, j As Integer, k As Integer, n As Integer, text As String
  Dim d As Double, s As Single, l As Long

  text = ""
  For i = 1 To 5
    If i Mod 2 = 1 Then GoSub Odd Else GoSub Even
  Next i
  Print "GoSub in a loop: " & text
  n = 0
  Do While n < 3
    n = n + 1
    GoSub Nested
  Loop
  Print "nested GoSub: " & text

  text = ""
  For i = 0 To 4
    text = text & Route(i) & " "
  Next i
  Print "On GoTo: " & text
  text = ""
  For i = 0 To 4
    On i GoSub Ga, Gb, Gc
    text = text & "|"
  Next i
  Print "On GoSub: " & text

  Print "numbers: " & Grade(-1) & Grade(100) & Grade(95) & Grade(80) & Grade(70) & Grade(72) & Grade(55) & Grade(10) & Grade(101)
  Print "Strings: " & Kind("apple") & " " & Kind("banana") & " " & Kind("cat") & " " & Kind("d") & " " & Kind("xylophone") & " " & Kind("") & " " & Kind("Apple")
  Print "Doubles: " & Sign(-0.5) & " " & Sign(0) & " " & Sign(0.25) & " " & Sign(0.5) & " " & Sign(0.76) & " " & Sign(3)

  text = ""
  For i = 1 To 3
    j = 0
    Do
      j = j + 1
      k = 0
      While k < 10
        k = k + 1
        If k = j Then
          text = text & i & j & k & " "
          Exit Do
        End If
      Wend
    Loop
  Next i
  Print "Exit Do from a While: " & text
  text = ""
  For i = 1 To 3
    Do
      For j = 1 To 3
        If j = i Then Exit For
        text = text & i & j & " "
      Next j
      Exit Do
    Loop
    text = text & "; "
  Next i
  Print "Exit For inside Do: " & text

  text = ""
  For i = 5 To 1 Step -2
    text = text & i & " "
  Next i
  Print "Step -2: " & text & "after " & i
  text = ""
  For d = 1 To 0 Step -0.25
    text = text & d & " "
  Next d
  Print "Step -0.25: " & text & "after " & d
  text = ""
  For s = 0.5 To 2 Step 0.5
    text = text & s & " "
  Next s
  Print "Single Step 0.5: " & text & "after " & s
  text = ""
  For l = 100000 To 100002
    text = text & l & " "
  Next l
  Print "Long counter: " & text & "after " & l
  text = ""
  For i = 1 To 10
    text = text & i & " "
    i = i + 2
  Next i
  Print "counter changed inside: " & text & "after " & i
  n = 3
  text = ""
  For i = 1 To n
    n = 10
    text = text & i & " "
  Next i
  Print "limit read once: " & text
  text = ""
  For i = 3 To 1
    text = text & "never"
  Next i
  Print "empty loop: [" & text & "] " & i
  text = ""
  For i = 32765 To 32767
    text = text & i & " "
    If i = 32767 Then Exit For
  Next i
  Print "up to the Integer limit: " & text
  Exit Sub

Odd:
  text = text & "o" & i
  Return
Even:
  text = text & "e" & i
  Return
Nested:
  GoSub Inner
  text = text & ">"
  Return
Inner:
  text = text & "<" & n
  Return
Ga:
  text = text & "a"
  Return
Gb:
  text = text & "b"
  Return
Gc:
  text = text & "c"
  Return
End Sub
