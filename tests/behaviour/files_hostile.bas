' Files that lie about their contents: lengths far beyond the bytes a file
' holds, a directory where a file is expected, every byte value. Each read
' ends in an error the program traps, never in a crash, a hang or an
' allocation larger than the file.

Sub Clean()
  On Error Resume Next
  Kill "hostile.bin"
  Kill "hostile.rnd"
  Kill "every.bin"
  Kill "copy.out"
  RmDir "hostile.dir"
End Sub

Sub Main()
  Dim tag As Integer, length As Long, text As String * 3, s As String, v As Variant
  Dim i As Integer, word As Integer, pair As Long
  Clean
  On Error GoTo Failed

  ' A Variant String of 4 GB in a 9-byte Binary file.
  Open "hostile.bin" For Binary As #1
  tag = 8: length = -1: text = "abc"
  Put #1, 1, tag
  Put #1, , length
  Put #1, , text
  Print "binary file of " & Lof(1) & " bytes"
  Get #1, 1, v
  Print "variant " & TypeName(v)
  s = InputB$(2147483647, #1)
  Print "inputb " & Len(s)
  Close #1

  ' A String of 2 GB in a Random record of 200 bytes, and one of 100 bytes
  ' at the end of the file: the variable keeps its value.
  Open "hostile.rnd" For Random As #1 Len = 200
  length = &H7FFFFFFF
  Put #1, 1, length
  s = "kept"
  Get #1, 1, s
  Print "string [" & s & "]"
  length = 100
  Put #1, 2, length
  Get #1, 2, s
  Print "string [" & s & "]"
  Close #1

  ' A directory is no file.
  MkDir "hostile.dir"
  Open "hostile.dir" For Input As #1
  Open "hostile.dir" For Binary As #1
  FileCopy "hostile.dir", "copy.out"
  Print "copy made: [" & Dir$("copy.out") & "]"

  ' Every byte value, 0 to 255, comes back whole.
  Open "every.bin" For Binary As #1
  For i = 0 To 254 Step 2
    pair = i + (i + 1) * 256&
    If pair > 32767 Then pair = pair - 65536
    word = pair
    Put #1, , word
  Next i
  Close #1
  Open "every.bin" For Binary As #1
  s = Input$(256, #1)
  Print "input$ " & Len(s)
  Seek #1, 1
  Print "same as inputb " & (s = InputB$(256, #1))
  Seek #1, 1
  s = Input$(257, #1)
  Close #1

  Clean
  Exit Sub
Failed:
  Print "error " & Err
  Resume Next
End Sub
