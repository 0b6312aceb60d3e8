' A text too long for a fixed-length String keeps the whole characters
' that fit in its bytes and is filled with blanks, as LSet fills it: no
' character is cut in two, whether the text is assigned, put there by the
' Mid$ statement, read by Input # or written back after a call.
Type Entry
  Name As String * 6
End Type

Sub Rename(s As String)
  s = "Ångström"
End Sub

Sub Main()
  Dim six As String * 6, four As String * 4, e As Entry, f As String * 4
  six = "aééé"
  Print "[" & six & "]"; LenB(six)
  six = "Zoë Ångström"
  Print "[" & six & "]"; LenB(six)
  four = "€€"
  Print "[" & four & "]"; LenB(four)
  e.Name = "Zoë Ångström"
  Print "[" & e.Name & "]"
  Rename e.Name
  Print "[" & e.Name & "]"
  f = "abcd"
  Mid$(f, 4, 1) = "€"
  Print "[" & f & "]"
  LSet six = "aééé"
  Print "[" & six & "]"
  Open "names.txt" For Output As #1
  Print #1, "Ångström"
  Close #1
  Open "names.txt" For Input As #1
  Input #1, four
  Close #1
  Print "[" & four & "]"; LenB(four)
  Kill "names.txt"
End Sub
