' A function that never assigns its result returns the value its result
' starts with: the empty String, Empty, zero. Printed directly, joined,
' measured or stored, the String result is the empty text.

Function NoStr() As String
End Function

Function NoVariant() As Variant
End Function

Function NoNumber() As Double
End Function

Function MaybeStr(give As Integer) As String
  If give Then MaybeStr = "given"
End Function

Sub Main()
  Dim s As String
  Print NoStr()
  Print NoStr(); "|"; NoStr()
  Print "[" & NoStr() & "]", Len(NoStr())
  s = NoStr()
  Print "stored: [" & s & "]"
  Print MaybeStr(0); MaybeStr(1); MaybeStr(0)
  Print UCase$(NoStr()) = ""
  Print IsEmpty(NoVariant()), NoNumber()
End Sub
