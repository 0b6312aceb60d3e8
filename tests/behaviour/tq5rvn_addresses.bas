' Values read back through their addresses with the helper library: a
' variable's, a String's text and an array's elements. An array without
' elements has none (0).
Sub Main()
  Dim n As Long, d As Double, i As Integer, s As String
  Dim grown() As Long, never() As Double, fixed(2) As Double
  n = 123456789
  d = -2.5
  i = -12
  s = "read through its address"
  Print "Long " & dataLng(addr(n))
  Print "Double " & dataDbl(addr(d))
  Print "Integer " & dataInt(addr(i))
  Print "String " & dataStr(addrStr(s))
  n = 7
  Print "changed " & dataLng(addr(n))

  ReDim grown(1 To 3)
  grown(1) = 10: grown(2) = 20: grown(3) = 30
  Print "elements " & dataLng(addrarray(grown())) & " " & dataLng(addrarray(grown()) + 8)
  fixed(1) = 0.25
  Print "fixed " & dataDbl(addrarray(fixed()) + 8)
  Print "never dimensioned " & addrarray(never())
  Erase grown
  Print "erased " & addrarray(grown())
End Sub
