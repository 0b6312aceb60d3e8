' A call that fails before its procedure starts lets go of the arguments
' it was to hand over: the object whose method it calls and a String made
' for it. A method called with a by-reference argument holding an object
' of another class fails with error 13; a recursion that runs out of room
' fails with error 28. Each object is destroyed when its last variable
' lets it go.
Class Tally
  Public Count As Long
End Class

Class Node
  Public Name As String
  Sub Link(ByVal s As String, t As Tally)
    Print "linked " & s
  End Sub
  Function Deeper(ByVal s As String) As Long
    Deeper = Deeper(s & "") + 1
  End Function
  Sub Delete()
    Print "delete " & Name
  End Sub
End Class

Sub Main()
  Dim n As Node, m As Node, other As Object, r As Long
  Set n = New Node
  n.Name = "called"
  Set m = New Node
  m.Name = "argument"
  Set other = m
  Set m = Nothing
  On Error Resume Next
  n.Link "text" & Str(1), other
  Print "link: error " & Err
  Err = 0
  Set n = Nothing
  Set other = Nothing
  Set n = New Node
  n.Name = "deep"
  r = n.Deeper("text" & Str(2))
  Print "deeper: error " & Err
  Set n = Nothing
  Print "end"
End Sub
