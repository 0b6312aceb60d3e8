' A String read for an expression keeps the text it had when read, even
' when a procedure called later in the same expression replaces it.
Dim whole As String

Function Grow() As String
  whole = whole & "x"
  Grow = "y"
End Function

Function Renew() As String
  whole = "new"
  Renew = "z"
End Function

Function Nested() As String
  Nested = "[" & Grow() & "]"
End Function

Function ThroughReference(s As String) As String
  ThroughReference = s & Grow()
End Function

Sub Main()
  Dim t As String, i As Integer
  whole = String$(100, "a")
  t = whole & Grow()
  Print "append: " & Len(t) & " " & Right$(t, 2) & " " & Len(whole)
  t = whole & Renew()
  Print "replace: " & Len(t) & " " & Right$(t, 2) & " " & whole
  whole = String$(50, "b")
  t = whole & Nested()
  Print "nested: " & Len(t) & " " & Right$(t, 4) & " " & Len(whole)
  whole = String$(80, "c")
  t = ThroughReference(whole)
  Print "by reference: " & Len(t) & " " & Right$(t, 2) & " " & Len(whole)
  whole = ""
  For i = 1 To 200
    t = whole & Grow()
  Next i
  Print "loop: " & Len(t) & " " & Right$(t, 2) & " " & Len(whole)
End Sub
