' A handler that changes its own counter raises the event again: the
' chain of handlers runs until the native stack is short, where the
' innermost call stops its handler with error 28 (reported there; Main
' goes on, and the run ends with the failure status). The calls it
' stopped give their counter back, so the counter goes when Main lets it
' go.
Dim depth As Long

Sub OnChanged(c As Calc.Counter, ByVal value As Long)
  depth = depth + 1
  Dim n As Long
  n = c.Add(1)
End Sub

Sub Main()
  Dim c As Calc.Counter
  Set c = New Calc.Counter(0)
  On Event Changed From c Call OnChanged
  On Error Resume Next
  Dim n As Long
  n = c.Add(1)
  Print "error"; Err; " deep"; depth > 100
  On Error GoTo 0
  Set c = Nothing
  Print "live"; Calc.LiveCounters(); " sinks"; Calc.ConnectedSinks()
End Sub
