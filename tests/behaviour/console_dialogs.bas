' MsgBox and InputBox$ on the console with no terminal: each box shows its
' icon, caption, text and buttons and takes its default button; the input
' box takes its default text wherever it is asked to stand, a position too
' large for 16 bits included.
Sub Main()
  Print MsgBox("Save?", 35, "Question")
  Print MsgBox("Again?", &H105, "Retry")
  Print MsgBox("Stop", &H1012)
  Print MsgBox("Three", &H3300)
  Print InputBox$("Name?", "Ask", "Bob", 40000, 40000)
  Print InputBox$("Name?", "Ask", "Ann", 0, 1500)
  Print "[" & InputBox$("Prompt only") & "]"
End Sub
