Function Shout() As String
  Shout = UCase$(Greeting) & String$(Limit, "!")
End Function
