' A constant named before the constant it stands for, an empty String:
' both are empty Strings.
Const BLANK = PREFIX
Const PREFIX = ""

Sub Main()
  Print "[" & BLANK & "] " & Len(BLANK) & " " & TypeName(BLANK) & " [" & PREFIX & "]"
End Sub
