' An error no handler takes inside a class method: the report names the
' module and the method, whether the program runs from its source or from
' its image. A method named like the entry procedure is not the entry.
Class Square
  Private mNext As Square
  Function Area() As Long
    Area = mNext.Area()
  End Function
  Sub Main()
    Print "never shown: the class's Main"
  End Sub
  Sub Check()
    On Error Resume Next
    Print "area " & Area()
    Print "Check trapped " & Err
  End Sub
End Class

Sub Main()
  Dim s As New Square
  s.Check
  Print "area " & s.Area()
  Print "never shown"
End Sub
