' A module-level constant that joins texts with + may use a Public text
' constant of a module compiled after its own, or a constant of its own
' module declared further down, as a number constant may.
Const TITLE = LIBLABEL + " report"
Const BANNER = "[" + TITLE + "]"
Const LATER = AFTER + AFTER
Const AFTER = "ab"

Sub Main()
  Print TITLE; "|"; BANNER; "|"; LATER; "|"; Len(BANNER)
  Print TypeName(TITLE); " "; TypeName(LATER)
End Sub
