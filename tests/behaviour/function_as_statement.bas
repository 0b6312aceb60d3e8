' A Function named as a statement, with or without Call and with or
' without parentheses, is called and its value dropped; over many calls
' nothing is left behind on the value stack.
Dim calls As Long

Function Tick(ByVal by As Integer = 1) As Integer
  calls = calls + by
  Tick = by
End Function

Function Label(s As String) As String
  calls = calls + 1
  Label = "[" & s & "]"
End Function

Sub Main()
  Dim i As Long
  Tick
  Call Tick
  Tick 10
  Call Tick(100)
  Tick(1000)
  Label "x"
  Print "calls: " & calls
  calls = 0
  For i = 1 To 200000
    Tick
    Label "y"
  Next i
  Print "in a loop: " & calls
End Sub
