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
    MsgBox "found " & name
    name = Dir$()
  Loop
  MsgBox "txt " & Dir$("*.txt") & " " & Dir$() & " [" & Dir$() & "]"
  MsgBox "dir sub " & Dir$("s*", 16) & " " & GetAttr("sub") & " " & IsDir("sub")
  SetAttr "a.txt", 1
  MsgBox "read-only " & GetAttr("a.txt")
  SetAttr "a.txt", 0
  FileCopy "a.txt", "copy.txt"
  MsgBox "copied " & FileLen("copy.txt") & " " & Dir$("copy.txt")

  On Error Resume Next
  name = Dir$()
  MsgBox "end [" & name & "] " & Err
  name = Dir$()
  MsgBox "after the end " & Err
  Err = 0
  ChDir ".."
  RmDir "work"
  MsgBox "rmdir not empty " & Err
  Err = 0
  ChDrive "D"
  MsgBox "drive " & Err
  Err = 0
  On Error GoTo 0
  Kill "work/*.*"
  RmDir "work/sub"
  RmDir "work"
  MsgBox "gone [" & Dir$("work", 16) & "]"
End Sub
