' A method called late-bound through a Variant whose later argument is
' refused (error 13: an object of another class passed by reference) lets
' go of the arguments it had already converted for its parameters and of
' those it had not come to: a String made from a Variant, a Variant that
' holds an object, an object made for the call. Each object is destroyed
' when its last variable lets it go, and the run goes on. So does a call
' of a member the object lacks (422), also once the member's first use has
' made the compiler pass its later objects as values.
Class Tally
  Public Count As Long
End Class

Class Node
  Public Name As String
  Function Link(ByVal s As String, keep As Node, t As Tally) As Node
    Print "linked " & s
    Set Link = Me
  End Function
  Function Hold(ByVal v As Variant, t As Tally) As Node
    Print "held"
    Set Hold = Me
  End Function
  Function Join(t As Tally, ByVal s As String, keep As Node) As Node
    Print "joined " & s
    Set Join = Me
  End Function
  Sub Delete()
    Print "delete " & Name
  End Sub
End Class

Function Made(ByVal name As String) As Node
  Dim n As New Node
  n.Name = name
  Set Made = n
End Function

Sub Main()
  Dim target As Variant, kept As New Node, other As New Node, text As Variant
  Dim held As Variant, x As Node, i As Integer
  Set target = Made("called")
  kept.Name = "kept"
  other.Name = "argument"
  text = "text"
  Set held = Made("held")
  On Error Resume Next
  Set x = target.Link(text, kept, other)
  Print "link: error " & Err
  Err = 0
  Set x = target.Link(text & Str(1), Made("fresh"), other)
  Print "link: error " & Err
  Err = 0
  Set x = target.Hold(held, other)
  Print "hold: error " & Err
  Err = 0
  held = Empty
  Print "held let go"
  Set x = target.Join(other, "text" & Str(2), Made("untaken"))
  Print "join: error " & Err
  Err = 0
  Set x = target.Missing(kept)
  Print "missing: error " & Err
  Err = 0
  For i = 1 To 2
    Set x = target.Missing(Made("made" & i))
    Print "missing, made for the call: error " & Err
    Err = 0
  Next i
  Set kept = Nothing
  Set other = Nothing
  Set target = Nothing
  Print "end"
End Sub
