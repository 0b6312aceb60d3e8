' Files written, read back, renamed and deleted through file numbers.
Type Rec
  n As Integer
  l As Long
  s As String * 4
End Type

Sub Main()
  Dim s As String, v As Variant, r As Rec, back As Rec, count As Integer
  Open "numbers.txt" For Output As #1
  Write #1, 1, "x", 2.5
  Write #1, "second", Null
  Print "loc " & Loc(1) & " lof " & Lof(1) & " freefile " & FreeFile
  Close #1

  Open "numbers.txt" For Append As #1
  Write #1, "third"
  Close #1

  Open "numbers.txt" For Input As #2
  Do While Not Eof(2)
    Line Input #2, s
    count = count + 1
    Print count & " [" & s & "]"
  Loop
  Seek #2, 1
  s = Input$(6, #2)
  Print "input$ [" & s & "] seek " & Seek(2)
  Close

  Open "records.dat" For Random As #1 Len = 16
  r.n = 7: r.l = 70000: r.s = "abcd"
  Put #1, 2, r
  v = "text"
  Put #1, 1, v
  Get #1, 2, back
  Print "get " & back.n & " " & back.l & " " & back.s & " lof " & Lof(1)
  v = Empty
  Get #1, 1, v
  Print "variant " & v & " " & TypeName(v)
  Seek #1, 2
  Print "seek " & Seek(1) & " loc " & Loc(1)
  Close #1

  Open "records.dat" For Binary As #1
  Dim i As Integer
  Get #1, 1, i
  Print "binary tag " & i & " eof " & Eof(1)
  Close #1

  Name "records.dat" As "moved.dat"
  Print "renamed " & FileLen("moved.dat") & " " & Dir$("records.dat") & "|" & Dir$("moved.dat")
  On Error Resume Next
  Name "numbers.txt" As "moved.dat"
  Print "onto existing " & Err
  Err = 0
  Open "numbers.txt" For Input As #3
  Open "numbers.txt" For Output As #4
  Print "output beside input " & Err
  Err = 0
  Kill "numbers.txt"
  Print "kill open " & Err
  Err = 0
  Close #3
  Kill "*.dat"
  Kill "numbers.t?t"
  Print "killed " & Err & " [" & Dir$("*.dat") & Dir$("numbers.*") & "]"
  Kill "numbers.txt"
  Print "kill missing " & Err & " " & Error$(Err)
End Sub
