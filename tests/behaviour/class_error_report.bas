' An error no handler takes inside a class method: the report names the
' module and the method, whether the program runs from its source or from
' its image. A method named like the entry procedure is not the entry.
Class Square
  Private mNext As Square
  Function Area() As Long
    Area = mNext.Area()
  End Function
  Sub Main()
    MsgBox "never shown: the class's Main"
  End Sub
  Sub Check()
    On Error Resume Next
    MsgBox "area " & Area()
    MsgBox "Check trapped " & Err
  End Sub
End Class

Sub Main()
  Dim s As New Square
  s.Check
  MsgBox "area " & s.Area()
  MsgBox "never shown"
End Sub
