' The module compiled after the program: its Public constants, one made of
' another, and a procedure that uses the program's Public constant.
Public Const LIBMAX = 12
Public Const LIBNEXT = LIBMAX + 1
Public Const LIBNAME = "library"

Function LibraryTotal() As Long
  LibraryTotal = LIBMAX + MAINSIZE
End Function
