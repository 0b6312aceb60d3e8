' format.bas - 100,000 calls of Format of each kind: a whole number with a
' picture of zeros, a fraction with two decimals, and a date picture.
' Prints the total length of each kind's texts (600000, 722234, 1000000).

Sub Main()
    Dim k As Long
    Dim i As Long
    Dim whole As Long
    Dim fraction As Long
    Dim dates As Long
    k = 100000
    For i = 1 To k
        whole = whole + Len(Format(i, "000000"))
    Next i
    For i = 1 To k
        fraction = fraction + Len(Format(i / 7, "0.00"))
    Next i
    For i = 1 To k
        dates = dates + Len(Format(CVDate(i), "yyyy-mm-dd"))
    Next i
    MsgBox "" & whole
    MsgBox "" & fraction
    MsgBox "" & dates
End Sub
