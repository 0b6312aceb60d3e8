' Constants and literals: hexadecimal and octal forms, type suffixes, the
' type an untyped constant takes, and how numbers print.
Const A = &HFF
Const B% = &HFFFF
Const C& = &HFFFF&
Const D = &O777
Const E = 1.5!
Const F = 2.5#
Const G = 3.25@
Const H$ = "text"
Const I = A * 2 + 1
Const J = -&H7FFF
Const K = &H7FFFFFFF
Const L = &H80000000
Const M = 32768
Const N = 1E+2
Const P = 123456789012#
Const Q = 7 / 2
Const R = 10 \ 4
Sub Main()
  Print "radix constants: " & A & " " & VarType(A) & " " & B & " " & VarType(B) & " " & C & " " & VarType(C) & " " & D & " " & VarType(D)
  Print "suffixed constants: " & E & " " & VarType(E) & " " & F & " " & VarType(F) & " " & G & " " & VarType(G) & " " & H & " " & VarType(H)
  Print "computed constants: " & I & " " & VarType(I) & " " & J & " " & VarType(J) & " " & K & " " & VarType(K) & " " & L & " " & VarType(L)
  Print "smallest type: " & M & " " & VarType(M) & " " & N & " " & VarType(N) & " " & P & " " & VarType(P) & " " & Q & " " & VarType(Q) & " " & R & " " & VarType(R)
  Print "literal types: " & VarType(1) & " " & VarType(32767) & " " & VarType(32768) & " " & VarType(-32768) & " " & VarType(2147483647) & " " & VarType(2147483648#) & " " & VarType(2147483648) & " " & VarType(1.5) & " " & VarType(1E+2) & " " & VarType(1%) & " " & VarType(1&) & " " & VarType(1!) & " " & VarType(1#) & " " & VarType(1@)
  Print "radix literals: " & &H10 & " " & &HFFFF & " " & &HFFFF& & " " & &O10 & " " & &O177777 & " " & &H7FFF & " " & &H8000 & " " & &HFFFFFFFF & " " & &H1234ABCD & " " & &hff
  Print "printed numbers: " & 1E+15 & " " & 1E+14 & " " & 123456789012345# & " " & 1.5E-300 & " " & -0.5 & " " & .5 & " " & 1.50 & " " & 100000! * 100000! & " " & 3.4E+38! & " " & 1E+300 * 10
  Print "Single digits: " & 1.1! & " " & 16777217! & " " & (0.1! + 0.2!) & " " & CSng(1 / 3) & " " & CSng(123456789)
End Sub
