' Every routine that takes a path tells a missing directory (76) from a
' missing file (53), whether the path is relative with one or two levels,
' names a missing directory below one that exists, or uses a backslash.
' Nothing is made on the way.

Sub Main()
  Dim paths(3) As String, p As String, i As Integer, s As String, n As Long, v As Variant
  paths(0) = "nodir/x.txt"
  paths(1) = "nodir/s/x.txt"
  paths(2) = "d/nodir/x.txt"
  paths(3) = "nodir\x.txt"
  MkDir "d"
  Open "f.txt" For Output As #1
  Print #1, "f"
  Close #1
  On Error Resume Next
  For i = 0 To 3
    p = paths(i)
    Print p
    Err = 0: Name "f.txt" As p: Print "  Name from a file " & Err
    Err = 0: Name p As "g.txt": Print "  Name to a file " & Err
    Err = 0: Open p For Output As #1: Print "  Open Output " & Err: Close #1
    Kill "d/x.txt"
    Err = 0: Open p For Append As #1: Print "  Open Append " & Err: Close #1
    Kill "d/x.txt"
    Err = 0: Open p For Random As #1: Print "  Open Random " & Err: Close #1
    Kill "d/x.txt"
    Err = 0: Open p For Binary As #1: Print "  Open Binary " & Err: Close #1
    Kill "d/x.txt"
    Err = 0: Open p For Input As #1: Print "  Open Input " & Err: Close #1
    Err = 0: FileCopy "f.txt", p: Print "  FileCopy to " & Err
    Kill "d/x.txt"
    Err = 0: FileCopy p, "c.txt": Print "  FileCopy from " & Err
    Err = 0: Kill p: Print "  Kill " & Err
    Err = 0: s = Dir$(p): Print "  Dir$ " & Err
    Err = 0: n = GetAttr(p): Print "  GetAttr " & Err
    Err = 0: SetAttr p, 0: Print "  SetAttr " & Err
    Err = 0: n = FileLen(p): Print "  FileLen " & Err
    Err = 0: v = FileDateTime(p): Print "  FileDateTime " & Err
    Err = 0: n = IsDir(p): Print "  IsDir " & Err
    Err = 0: RmDir p: Print "  RmDir " & Err
    Err = 0: ChDir p: Print "  ChDir " & Err
    Err = 0: v = Shell(p): Print "  Shell " & Err
  Next i
  Err = 0: MkDir "nodir/s": Print "MkDir nodir/s " & Err
  Err = 0: MkDir "d/nodir/s": Print "MkDir d/nodir/s " & Err
  Print "made [" & Dir$("*.txt") & " " & Dir$() & "] [" & Dir$("nodir", 16) & "] [" & Dir$("d/*.*", 16) & " " & Dir$() & " " & Dir$() & "]"

  ' A missing file in a directory that exists is 53.
  p = "d/x.txt"
  Print p
  Err = 0: Name p As "g.txt": Print "  Name " & Err
  Err = 0: Open p For Input As #1: Print "  Open Input " & Err: Close #1
  Err = 0: FileCopy p, "c.txt": Print "  FileCopy from " & Err
  Err = 0: Kill p: Print "  Kill " & Err
  Err = 0: n = GetAttr(p): Print "  GetAttr " & Err
  Err = 0: n = FileLen(p): Print "  FileLen " & Err
  Err = 0: v = FileDateTime(p): Print "  FileDateTime " & Err
  Err = 0: s = Dir$(p): Print "  Dir$ " & Err & " [" & s & "]"
  Err = 0: Open p For Output As #1: Print "  Open Output " & Err: Close #1
  Print "  made [" & Dir$("d/*.*") & "]"
End Sub
