' A Public array with a type suffix and an As clause is refused.
Public totals#(3) As Double

Sub Main()
End Sub
