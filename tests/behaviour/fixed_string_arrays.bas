' Arrays of fixed-length Strings in a procedure, in the module and in two
' procedures of one length: each element pads or cuts to its length, and
' the program reads back from its image in the same process.
Dim kept(2) As String * 3

Sub Fill(prefix As String)
  Dim own(1) As String * 3
  own(0) = prefix & "abcdef"
  own(1) = prefix
  Print "[" & own(0) & "][" & own(1) & "] " & Len(own(1))
End Sub

Sub Main()
  Dim arr(1) As String * 2
  arr(0) = "abc"
  arr(1) = "x"
  Print "[" & arr(0) & "][" & arr(1) & "]"
  kept(2) = "longer"
  Print "[" & kept(2) & "]"
  Fill "z"
End Sub
