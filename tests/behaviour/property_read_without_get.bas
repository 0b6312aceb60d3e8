' A read of a property that has a Let accessor and no Get compiles, and the
' program loads from its image: the read's code passes the load check.
' The read raises error 35 when it runs; the object it was to be read from
' keeps no use of the failed read and goes when its variable lets it go.
Class Account
  Private owner As String
  Property Let Holder(value As String)
    owner = value
  End Property
  Function Shown() As String
    Shown = "[" & owner & "]"
  End Function
  Sub Delete()
    Print "closed " & owner
  End Sub
End Class

Sub Main()
  Dim acct As New Account
  Dim text As String
  acct.Holder = "Ann"
  Print acct.Shown()
  If Len(text) > 0 Then text = acct.Holder
  Print "[" & text & "]"
  On Error Resume Next
  text = "before " & acct.Holder
  Print "read:"; Err; "[" & text & "]"
  Err = 0
  Set acct = Nothing
  Print "after the read"
End Sub
