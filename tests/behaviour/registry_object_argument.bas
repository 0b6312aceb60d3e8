' An object of a BASIC class that has no registry part, handed to a
' registry function's object parameter, is refused with error 13; a
' registry object and Nothing pass.
Class Empty
End Class

Sub Main()
  Dim o As Empty, c As Calc.Counter, x As Object
  Set o = New Empty
  Set c = New Calc.Counter(4)
  Print "counter"; Calc.ValueOf(c)
  Print "nothing"; Calc.ValueOf(x)
  On Error Resume Next
  Print "basic"; Calc.ValueOf(o)
  Print "error"; Err
  Err = 0
  Set x = o
  Print "as object"; Calc.ValueOf(x)
  Print "error"; Err
End Sub
