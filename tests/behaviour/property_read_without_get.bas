' A read of a property that has a Let accessor and no Get compiles (it
' would raise error 35 when it ran), and the program loads from its image:
' the read's code passes the load check.
Class Account
  Private owner As String
  Property Let Holder(value As String)
    owner = value
  End Property
  Function Shown() As String
    Shown = "[" & owner & "]"
  End Function
End Class

Sub Main()
  Dim acct As New Account
  Dim text As String
  acct.Holder = "Ann"
  Print acct.Shown()
  If Len(text) > 0 Then text = acct.Holder
  Print "[" & text & "]"
End Sub
