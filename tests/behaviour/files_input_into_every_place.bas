' Input # and Line Input # store what they read wherever the item lives:
' a module variable, a Type's members, array elements, a by-reference
' parameter, an object's member, a String * n of each kind.
Type Row
  Code As String * 3
  Count As Long
  Note As Variant
End Type

Class Holder
  Public Label As String
  Public Short As String * 2
  Public Total As Double
End Class

Dim moduleText As String
Dim moduleFixed As String * 5

Sub ReadInto(n As Integer, text As String, fixed As String, amount As Currency)
  Input #n, text, amount
  Line Input #n, fixed
End Sub

Sub Main()
  Dim r As Row, rows(1 To 2) As Row, values(3) As Variant, counts(2) As Integer
  Dim h As New Holder, s As String, f As String * 4, c As Currency, i As Integer
  Open "places.txt" For Output As #1
  Print #1, "alpha,beta"
  Print #1, "ABCDEFG,42,note"
  Print #1, "XYZW,7,2.5"
  Print #1, "label,QRS,12.75"
  Print #1, "1,2,3"
  Print #1, "by reference,19.5"
  Print #1, "fixed line"
  Print #1, "whole line, with a comma"
  Close #1
  Open "places.txt" For Input As #1
  Input #1, moduleText, moduleFixed
  Input #1, r.Code, r.Count, r.Note
  Input #1, rows(2).Code, rows(2).Count, values(1)
  Input #1, h.Label, h.Short, h.Total
  For i = 0 To 2
    Input #1, counts(i)
  Next
  ReadInto 1, s, f, c
  Line Input #1, values(3)
  Close #1
  Kill "places.txt"
  Print "module: ["; moduleText; "] ["; moduleFixed; "]"
  Print "Type: ["; r.Code; "]"; r.Count; " ["; r.Note; "]"
  Print "elements: ["; rows(2).Code; "]"; rows(2).Count; values(1)
  Print "object: ["; h.Label; "] ["; h.Short; "]"; h.Total
  Print "numbers:"; counts(0); counts(1); counts(2)
  Print "by reference: ["; s; "]"; c; " ["; f; "]"
  Print "Variant line: ["; values(3); "]"
End Sub
