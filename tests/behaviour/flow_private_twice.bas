' A Private module variable declared twice is refused.
Private count As Integer
Private count As Integer

Sub Main()
End Sub
