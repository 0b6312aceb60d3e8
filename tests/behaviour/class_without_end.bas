' A Class block that no End Class closes before the file ends, holding a
' member and a constant: the compile reports it, and nothing of the
' half-read class is left.
Class Gauge
  Private mLevel As Long
  Const Cap = 100
