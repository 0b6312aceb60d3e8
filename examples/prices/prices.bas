' Stored procedures that Dorvik builds on the server into the library
' prices, as scripts/demo.sh does:
'   Dorvik prices "Gross Label" <target> sample prices.bas 1 0 0
' (run in this directory). A stored procedure takes its SQL parameters,
' then the indicator array and the SQL communication area.

Type Ca
  filler As String * 136
End Type

' The gross price, in cents, of a net price in cents at a tax rate in
' percent, rounded to a cent.
Sub Gross(cents As Long, percent As Double, ind() As Integer, ca As Ca)
  cents = CLng(cents * (1 + percent / 100))
End Sub

' A shelf label: the item's name in capitals and its price in currency.
Sub Label(item As String, cents As Long, ind() As Integer, ca As Ca)
  item = UCase$(Trim$(item)) & " " & Format$(cents / 100, "0.00")
End Sub
