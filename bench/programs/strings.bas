' strings.bas - build a String by appending 200,000 short pieces one at a time,
' then scan it with Mid$ (one character at every position) and with InStr.
' Prints three lines: the length (600000), the count of "Z" characters (7692)
' and the count of "Za" occurrences (1099).
' Each piece is 3 characters: an upper-case letter, a lower-case letter, ";".
' & is the string concatenation operator (+ gives the same result on Strings).

Sub Main()
    Dim k As Long
    Dim i As Long
    Dim n As Long
    Dim cz As Long
    Dim cza As Long
    Dim found As Long
    Dim p As String
    Dim s As String

    k = 200000
    s = ""
    For i = 1 To k
        p = Chr$(65 + (i Mod 26)) & Chr$(97 + (i Mod 7)) & ";"
        s = s & p                       ' plain append, one piece at a time
    Next i

    n = Len(s)
    cz = 0
    For i = 1 To n
        If Mid$(s, i, 1) = "Z" Then cz = cz + 1
    Next i

    cza = 0
    found = InStr(1, s, "Za")
    While found > 0
        cza = cza + 1
        found = InStr(found + 1, s, "Za")
    Wend

    MsgBox "" & n
    MsgBox "" & cz
    MsgBox "" & cza
End Sub
