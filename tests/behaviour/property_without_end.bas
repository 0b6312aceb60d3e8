' A property of a class that no End Property closes before the file ends:
' the compile reports it, and nothing of the half-read property is left.
Class Meter
  Private mValue As Long
  Property Get Value() As Long
    Value = mValue
