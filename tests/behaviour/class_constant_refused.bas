' A constant written inside a Class block is refused where it stands;
' the compile keeps nothing of it.
Class Gauge
  Private mLevel As Long
  Const Cap = 100
End Class

Sub Main()
  Print "never run"
End Sub
