' Erase clears a fixed-size array where it lies (numbers to 0, Strings to
' ""), also one held inside something else: a Type's variable, an element
' of an array of Types, and an object, from outside and inside its
' methods. The arrays keep their bounds, and what lies next to them stays.
Type Plan
  flows(1 To 3) As Double
  names(1 To 2) As String
  title As String
End Type

Class Keeper
  Public amounts(2) As Double
  Public labels(1) As String
  Public kept As Long

  Sub Fill()
    amounts(1) = 3: labels(0) = "first": labels(1) = "second": kept = 42
  End Sub

  Sub Clear()
    Erase labels
  End Sub

  Function Text() As String
    Text = amounts(1) & " [" & labels(0) & "|" & labels(1) & "] " & kept
  End Function
End Class

Function Listed(p As Plan) As String
  Listed = p.flows(1) & " " & p.flows(2) & " " & p.flows(3) & " [" & p.names(1) & "|" & p.names(2) & "] " & p.title
End Function

Sub Main()
  Dim one As Plan, many(1 To 2) As Plan
  one.flows(2) = 5: one.names(1) = "a": one.title = "one"
  Erase one.flows, one.names
  Print "a Type's: " & Listed(one) & ", bounds " & LBound(one.flows) & " to " & UBound(one.flows)

  many(2).flows(3) = 7: many(2).names(2) = "b": many(2).title = "two"
  many(1).flows(1) = 1
  Erase many(2).names
  Print "an element's Strings: " & Listed(many(2))
  Erase many(2).flows
  Print "an element's numbers: " & Listed(many(2)) & ", the other element: " & Listed(many(1))

  Dim box As New Keeper
  box.Fill
  Print "filled: " & box.Text()
  box.Clear
  Print "Strings erased inside: " & box.Text()
  Erase box.amounts
  Print "numbers erased outside: " & box.Text()
End Sub
