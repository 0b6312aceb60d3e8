' Every built-in that takes a String takes a Variant there too, the result
' of "&" or a Variant variable: the compiler converts it, the program runs
' and its image passes the load check. Each call is tried in turn; an error
' a call raises on purpose (a file that is not there, no windows) is shown
' by its number.
Dim v As Variant

Function Text(part As String) As Variant
  Text = part & ""
End Function

Sub Show(label As String, result As Variant)
  Print label; ": ["; result; "]"
End Sub

Sub Statements()
  On Error Resume Next
  MkDir Text("made")
  Print "MkDir"; Err; Dir$("made", 16): Err = 0
  ChDir Text("made")
  Print "ChDir"; Err: Err = 0
  ChDir Text("..")
  ChDrive Text("C")
  Print "ChDrive"; Err: Err = 0
  Open Text("a.txt") For Output As #1
  Print #1, "abc"
  Close #1
  Print "Open"; Err; FileLen(Text("a.txt")): Err = 0
  FileCopy Text("a.txt"), Text("b.txt")
  Print "FileCopy"; Err; GetAttr(Text("b.txt")): Err = 0
  SetAttr Text("b.txt"), 0
  Print "SetAttr"; Err; IsDate(FileDateTime(Text("b.txt"))): Err = 0
  Name Text("b.txt") As Text("c.txt")
  Print "Name"; Err; Dir$(Text("c.txt")); Len(Dir$(Text("*.none"), 0)): Err = 0
  Kill Text("c.txt")
  Kill Text("a.txt")
  Print "Kill"; Err; Len(Dir$(Text("c.txt"))): Err = 0
  RmDir Text("made")
  Print "RmDir"; Err; Len(Dir$("made", 16)): Err = 0
  Print "IsDir"; IsDir(Text(".")): Err = 0
  AppActivate Text("title")
  Print "AppActivate"; Err: Err = 0
  SendKeys Text("keys"), 1
  Print "SendKeys"; Err: Err = 0
  Date$ = Text("not a date")
  Print "Date$ ="; Err: Err = 0
  Time$ = Text("not a time")
  Print "Time$ ="; Err: Err = 0
End Sub

Sub Assignments()
  Dim s As String
  s = "abcdef"
  LSet s = Text("xy")
  Print "LSet ["; s; "]"
  RSet s = Text("xy")
  Print "RSet ["; s; "]"
  s = "abcdef"
  Mid$(s, 2, 2) = Text("XY")
  Print "Mid$ = ["; s; "]"
  MidB$(s, 1, 1) = Text("Z")
  Print "MidB$ = ["; s; "]"
End Sub

Sub Main()
  v = "  Mixed Text  "
  Show "LCase$", LCase$(v)
  Show "UCase$", UCase$("p" & "q")
  Show "LTrim$", LTrim$(v)
  Show "RTrim$", RTrim$(v)
  Show "Trim$", Trim$(v)
  Show "Left$", Left$(v, 4)
  Show "LeftB$", LeftB$(v, 3)
  Show "Right$", Right$(v, 4)
  Show "RightB$", RightB$(v, 3)
  Show "Mid$", Mid$(v, 3, 5)
  Show "MidB$", MidB$(v, 3, 2)
  Show "Val", Val(Text("42.5"))
  Show "Asc", Asc(Text("A"))
  Show "String$", String$(3, Text("z"))
  Show "Format$", Format$(1234.5, Text("0.00"))
  Show "Environ$", Environ$(Text("TQ5_NO_SUCH_VARIABLE"))
  Show "CurDir$", Len(CurDir$(Text(""))) > 0
  Show "DateValue", Year(DateValue(Text("2024-03-05")))
  Show "TimeValue", Hour(TimeValue(Text("13:14:15")))
  Show "DateAdd", Month(DateAdd(Text("m"), 1, DateValue("2024-03-05")))
  Show "DateDiff", DateDiff(Text("d"), DateValue("2024-03-01"), DateValue("2024-03-05"))
  Show "DatePart", DatePart(Text("yyyy"), DateValue("2024-03-05"))
  Show "Shell", Shell(Text("true"), 1) > 0
  Show "MsgBox", MsgBox("Save " & "all?", 4, Text("Question"))
  Show "InputBox$ 1", InputBox$("Name for " & v)
  Show "InputBox$ 2", InputBox$(v, "Title " & "here")
  Show "InputBox$ 3", InputBox$(v, v, "default " & "text")
  Show "InputBox$ 5", InputBox$(v, v, Text("at"), 10, 20)
  Show "InputBox", InputBox(Text("p"), Text("t"), Text("kept"))
  Statements
  Assignments
End Sub
