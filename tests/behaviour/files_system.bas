' Directories, searches and attributes of the file system.
Sub Main()
  Dim name As String
  MkDir "work"
  ChDir "work"
  Open "b.txt" For Output As #1
  Close #1
  Open "a.txt" For Output As #1
  Close #1
  Open "c.dat" For Output As #1
  Close #1
  MkDir "sub"
  name = Dir$("*.*")
  Do While name <> ""
    Print "found " & name
    name = Dir$()
  Loop
  Print "txt " & Dir$("*.txt") & " " & Dir$() & " [" & Dir$() & "]"
  Print "dir sub " & Dir$("s*", 16) & " " & GetAttr("sub") & " " & IsDir("sub")
  SetAttr "a.txt", 1
  Print "read-only " & GetAttr("a.txt")
  SetAttr "a.txt", 0
  FileCopy "a.txt", "copy.txt"
  Print "copied " & FileLen("copy.txt") & " " & Dir$("copy.txt")

  On Error Resume Next
  name = Dir$()
  Print "end [" & name & "] " & Err
  name = Dir$()
  Print "after the end " & Err
  Err = 0
  ChDir ".."
  RmDir "work"
  Print "rmdir not empty " & Err
  Err = 0
  ChDrive "D"
  Print "drive " & Err
  Err = 0
  On Error GoTo 0
  Kill "work/*.*"
  RmDir "work/sub"
  RmDir "work"
  Print "gone [" & Dir$("work", 16) & "]"
End Sub
