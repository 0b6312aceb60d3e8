' A Public module variable declared again as Private with another type is
' refused before the second declaration touches the storage made for the
' first type.
Public Text As Long
Private text As String

Sub Main()
End Sub
