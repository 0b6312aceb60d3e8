' A Property Let whose body names another property of its class, and a
' property with a Let and no Get assigned from outside: the
' program runs, and removing its module afterwards leaves no link to a
' destroyed property behind.
Class Account
  Private mBalance As Long
  Property Get Balance() As Long
    Balance = mBalance
  End Property
  Property Let Deposit(v As Long)
    mBalance = Balance + v
  End Property
End Class

Sub Main()
  Dim a As New Account
  a.Deposit = 5
  a.Deposit = 7
  Print "balance " & a.Balance
End Sub
