' Like under Option Compare Text folds case, in lists and ranges too.
Option Compare Text
Sub Main()
  Print "folded: " & ("ABC" Like "a?c") & " " & ("B" Like "[a-c]") & " " & ("x" Like "[!A-C]") & " " & ("abc" Like "A*D")
End Sub
