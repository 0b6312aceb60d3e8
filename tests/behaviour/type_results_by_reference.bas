' A Function's Type result handed straight to a parameter by reference:
' a Sub's, a method's, and one that changes it. The callee works on the
' caller's copy of the result, which goes at the end of the statement.
Type Entry
  id As Long
  label As String
  amount As Double
End Type

Class Journal
  Public lines As Long

  Sub Post(e As Entry)
    lines = lines + 1
    Print "posted " & e.id & " " & e.label & " " & e.amount
  End Sub
End Class

Function MakeEntry(id As Long, label As String) As Entry
  MakeEntry.id = id
  MakeEntry.label = label & " #" & id
  MakeEntry.amount = id * 1.5
End Function

Sub Show(e As Entry)
  Print "shown " & e.id & " " & e.label
End Sub

Sub Rename(e As Entry)
  e.label = "renamed"
  Print "renamed " & e.id & " to " & e.label
End Sub

Sub Main()
  Dim book As New Journal
  Dim i As Long
  Show MakeEntry(1, "rent")
  Rename MakeEntry(2, "food")
  For i = 3 To 5
    book.Post MakeEntry(i, "loop")
  Next i
  Print "lines " & book.lines
End Sub
