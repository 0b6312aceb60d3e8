' Properties of classes: Get with Let, Get with Set, a read-only
' property, a property with an index parameter, an object property, and
' properties used from inside the class and from a derived class.
Class Account
  Private mBalance As Currency
  Private mOwner As String
  Private mLimits(1 To 3) As Long
  Private mPartner As Account
  Private mNote As Variant

  Property Get Owner() As String
    Owner = mOwner
  End Property
  Property Let Owner(name As String)
    mOwner = "[" & name & "]"
  End Property

  Property Get Balance() As Currency
    Balance = mBalance
  End Property

  Property Get Limit(level As Integer) As Long
    Limit = mLimits(level)
  End Property
  Property Let Limit(level As Integer, amount As Long)
    If amount < 0 Then Error 5
    mLimits(level) = amount
  End Property

  Property Get Partner() As Account
    Set Partner = mPartner
  End Property
  Property Set Partner(other As Account)
    Set mPartner = other
  End Property

  ' Set of this property calls its Let accessor: it has no Set accessor.
  Property Get Note() As Variant
    Note = mNote
  End Property
  Property Let Note(value As Variant)
    mNote = value
  End Property

  Sub Deposit(amount As Currency)
    mBalance = mBalance + amount
  End Sub
End Class

Class Savings As Account
  Sub New()
  End Sub
  Sub AddInterest()
    Deposit Balance / 10
  End Sub
End Class

Sub Main()
  Dim a As New Account, s As New Savings
  a.Owner = "ann"
  Print "owner " & a.Owner
  a.Deposit 12.5
  a.Deposit 0.25
  Print "balance " & a.Balance
  a.Limit(1) = 100
  a.Limit(3) = 300
  Print "limits " & a.Limit(1) & " " & a.Limit(2) & " " & a.Limit(3)
  On Error Resume Next
  a.Limit(2) = -1
  Print "refused with " & Err & ", limit 2 is still " & a.Limit(2)
  On Error GoTo 0
  Print "no partner: " & (a.Partner Is Nothing)
  Dim b As New Account
  Set a.Partner = b
  b.Owner = "bob"
  Print "partner " & a.Partner.Owner & ", same: " & (a.Partner Is b)
  Set a.Note = b
  Dim held As Variant, noted As Account
  held = a.Note
  Set noted = held
  Print "note " & noted.Owner
  s.Owner = "sam"
  s.Deposit 50
  s.AddInterest
  Print "savings " & s.Balance & " of " & s.Owner
End Sub
