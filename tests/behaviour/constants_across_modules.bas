' Module-level constants may use the Public constants of a module compiled
' after theirs, directly or through other constants, as constants inside
' procedures may: every module's constants are known before any module's
' are computed.
Const LOCALFULL = LIBMAX * 2
Const LOCALNEXT = LIBNEXT + LOCALFULL
Const GREETING = LIBNAME
Public Const MAINSIZE = 7

Sub Main()
  Const INSIDE = LIBMAX + 1
  Print LOCALFULL; LOCALNEXT; INSIDE
  Print GREETING; Len(GREETING)
  Print LibraryTotal()
End Sub
