' Conversions: CInt and CLng round halves to even, and with an odd whole
' part any fraction above .49 up; CCur rounds at the fourth place, text to
' number and back, Val, and the implicit conversions of assignment.
Sub Main()
  Dim i As Integer, l As Long, s As Single, d As Double, c As Currency, t As String, v As Variant
  Print "CInt folded: " & CInt(2.5) & " " & CInt(3.5) & " " & CInt(-2.5) & " " & CInt(-3.5) & " " & CInt(0.5) & " " & CInt(1.5) & " " & CInt(2.51) & " " & CInt(1.495) & " " & CInt(3.4999)
  d = 2.5: Print "CInt computed: " & CInt(d) & " " & CInt(d + 1) & " " & CInt(-d) & " " & CInt(-d - 1) & " " & CInt(d - 2) & " " & CInt(d - 1) & " " & CInt(d + 0.01) & " " & CInt(d - 1.005) & " " & CInt(d + 0.9999)
  Print "CLng: " & CLng(2.5) & " " & CLng(3.5) & " " & CLng(-1.5) & " " & CLng(5.491) & " " & CLng(2147483647.4) & " " & CLng("123") & " " & CLng("  -7 ")
  d = 5.491: Print "CLng computed: " & CLng(d) & " " & CLng(d - 0.991) & " " & CLng(-d)
  v = 1.495: Print "Variant 1.495: " & CLng(v) & " " & CInt(v) & " " & CLng(-v)
  Print "CCur: " & CCur(2.00006) & " " & CCur(-2.00006) & " " & CCur(1.23455) & " " & CCur(0.00005) & " " & CCur("3.14159") & " " & CCur(2.5!)
  d = 2.00006: Print "CCur computed: " & CCur(d) & " " & CCur(-d)
  Print "CSng and CDbl: " & CSng(1.1) & " " & CDbl(CSng(1.1)) & " " & CDbl(1.1) & " " & CSng("2.5") & " " & CDbl(1.2345@)
  c = 2.5: Print "from Currency: " & CInt(c) & " " & CInt(c + 1) & " " & CInt(-c) & " " & CLng(c) & " " & CSng(c) & " " & CDbl(c) & " " & CInt(2.5@) & " " & CInt(3.5@)
  c = -1.5: Print "Int and Fix of Currency: " & Int(c) & " " & Fix(c) & " " & Int(-c) & " " & Abs(c) & " " & Sgn(c) & " " & Int(-1.5@) & " " & Fix(-1.5@) & " " & VarType(Int(1.5@))
  i = 3: c = 0.0005
  Print "CStr: " & CStr(12) & "|" & CStr(-1.5) & "|" & CStr(1E+20) & "|" & CStr(1.5E-10) & "|" & CStr(CCur(0.05)) & "|" & CStr(True) & "|" & CStr(i) & "|" & CStr(c) & "|" & CStr(-c) & "|" & CStr(123456789012345#) & "|" & CStr(1234567890123456#)
  Print "Val: " & Val("12.5") & " " & Val("&H1F") & " " & Val("&O17") & " " & Val("1E3") & " " & Val(" 1 2 3") & " " & Val("-.5") & " " & Val("") & " " & Val("12abc") & " " & Val("&HFFFF") & " " & Val("&HFFFF&") & " " & Val("&HFFFFFFFF") & " " & Val("abc")
  Print "Val is Double: " & VarType(Val("1")) & " " & Val("1.5e+2x") & " " & Val("+3")
  v = "  42  ": i = v: Print "text Variant to Integer: " & i
  v = "3.5": i = v: l = v: d = v: c = v: Print "text Variant to numbers: " & i & " " & l & " " & d & " " & c
  v = 2.5: i = v: l = v: c = v: s = v: t = v: Print "Double Variant to others: " & i & " " & l & " " & c & " " & s & " " & t
  v = CCur(2.5): i = v: d = v: t = v: Print "Currency Variant to others: " & i & " " & d & " " & t
  i = 2.5: l = 3.5: Print "assigned halves: " & i & " " & l
  i = -2.5: l = -3.5: Print "assigned negative halves: " & i & " " & l
  c = 3.5: i = c: l = c: Print "Currency assigned: " & i & " " & l
  i = 7: v = i: Print "assigned Integer: " & VarType(v)
  l = 7: v = l: Print "assigned Long: " & VarType(v)
  s = 7: v = s: Print "assigned Single: " & VarType(v)
  c = 7: v = c: Print "assigned Currency: " & VarType(v)
  t = "7": v = t: Print "assigned String: " & VarType(v)
  Print "CVar: " & VarType(CVar(1)) & " " & VarType(CVar(1&)) & " " & VarType(CVar(1!)) & " " & VarType(CVar(1#)) & " " & VarType(CVar(1@)) & " " & VarType(CVar("1"))
  On Error Resume Next
  Err = 0: v = Null: i = v: Print "Null to Integer: " & Err
  Err = 0: t = v: Print "Null to String: " & Err
  Err = 0: i = CInt(v): Print "CInt(Null): " & Err
  Err = 0: t = CStr(v): Print "CStr(Null): " & Err
  Err = 0: v = Empty: i = v: t = v: Print "Empty to Integer and String: " & Err & " " & i & " [" & t & "]"
  Err = 0: i = CInt("abc"): Print "CInt(abc): " & Err
  Err = 0: i = CInt(""): Print "CInt of empty text: " & Err
  Err = 0: i = CInt("&HFFFF"): Print "CInt(&HFFFF) is 65535: " & Err
  Err = 0: l = CLng("2147483648"): Print "CLng(2147483648): " & Err
  Err = 0: i = CInt("32767.5"): Print "CInt(32767.5): " & Err
  Err = 0: d = CDbl("1 2"): Print "CDbl(1 2): " & Err
  Err = 0: d = CDbl("1,234.5"): Print "CDbl(1,234.5): " & Err & " " & d
  Err = 0: d = Val("-&H1"): Print "Val(-&H1): " & Err
  Err = 0: d = Val("40000%"): Print "Val(40000%): " & Err
End Sub
