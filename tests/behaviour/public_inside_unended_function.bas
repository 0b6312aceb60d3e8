' A Function whose header ends in a stray control character and that no
' End Function closes, holding a Public declaration the compile refuses:
' the error is reported and nothing of the half-read function is left.
Function Total
  Public count
