' A Class block that declares a member again with another type is refused,
' as a module variable is: the member's place in the object was laid out
' for the first type, and a procedure naming it would read and write the
' second type there.
Class Account
  Private mLimits(1 To 3) As Currency
  Private mLimits(1 To 3) As String
  Property Get Limit(level As Integer) As String
    Limit = mLimits(level)
  End Property
  Sub SetLimit(level As Integer, text As String)
    mLimits(level) = text
  End Sub
End Class

Sub Main()
  Dim a As New Account
  a.SetLimit 2, "a text longer than the place of a Currency"
  Print a.Limit(2)
End Sub
