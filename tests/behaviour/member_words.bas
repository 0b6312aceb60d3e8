' Members named like built-in functions and keywords, in a Type and in a
' class, written and read after a dot; Static procedures keep their locals.
Type Span
  Mid As Integer
  Left As Integer
  Right As Integer
  Len As Integer
  Date As String
  Name As String
  Text As String
  Error As Integer
End Type

Class Rect
  Public Left As Long
  Public Width As Long
  Public Name As String
  Public Text As String
  Public String As String
  Function Edge() As Long
    Edge = Left + Width
  End Function
End Class

Static Function Counter() As Long
  Dim n As Long
  n = n + 1
  Counter = n
End Function

Static Sub Tally()
  Dim calls As Integer
  calls = calls + 1
  Print "tally " & calls
End Sub

Sub Main()
  Dim s As Span, spans(1 To 2) As Span
  s.Mid = 1
  s.left = 2
  s.Right = s.Left + s.Mid
  s.Len = Len("four")
  s.Date = "today"
  s.name = "span"
  s.Text = s.Name & " " & s.Date
  s.Error = s.Len * 10
  Print "span " & s.Mid & " " & s.Left & " " & s.Right & " " & s.Len & " " & s.Text & " " & s.Error
  spans(2).Left = 7
  spans(1).Right = spans(2).Left * 2
  Print "spans " & spans(1).Right & " " & spans(2).Left

  Dim r As New Rect
  r.Left = 10
  r.Width = 15
  r.Name = "rect"
  r.String = "wide"
  r.Text = r.Name & " " & r.String
  Print "rect " & r.Left & " " & r.Width & " " & r.Edge() & " " & r.Text

  Dim n As Long
  n = Counter()
  n = Counter()
  Print "counter " & Counter()
  Tally
  Tally
End Sub
