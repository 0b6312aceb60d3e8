' Members of class instances reached through the elements of arrays of
' objects: a module-level array, a local one and a dynamic one, members
' of every kind read, written and passed by reference.
Class Account
  Public owner As String
  Public balance As Currency
  Public count As Long
  Public note As Variant
End Class

Dim accts(2) As Account

Sub Deposit(amount As Currency, times As Long)
  amount = amount + 1
  times = times + 1
End Sub

Sub Main()
  Dim i As Integer
  For i = 0 To 2
    Set accts(i) = New Account
    accts(i).owner = "owner" & i
    accts(i).balance = i * 10.5
  Next
  Print accts(0).owner
  accts(1).count = accts(1).count + 5
  accts(2).note = "noted"
  Deposit accts(1).balance, accts(1).count
  Print accts(1).owner; accts(1).balance; accts(1).count; accts(2).note

  Dim local(1) As Account
  Set local(1) = accts(2)
  local(1).owner = local(1).owner & "!"
  Print local(1).owner; " "; accts(2).owner

  Dim grown() As Account
  ReDim grown(1 To 2)
  Set grown(2) = New Account
  grown(2).count = 41
  grown(2).count = grown(2).count + 1
  Print grown(2).count
End Sub
