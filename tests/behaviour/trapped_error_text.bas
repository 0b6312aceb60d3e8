' The text a trapped error carried (here the name of a library that does
' not load) goes with it: a later error of the same number, raised without
' a text, reports no name.
Declare Function nothing_here Lib "tq5nosuchlibrary" () As Long

Sub Main()
  On Error Resume Next
  Dim n As Long
  n = nothing_here()
  Print "trapped " & Err
  On Error GoTo 0
  Error 48
End Sub
