' A module that uses every construct of the language, for the compile
' entries' error sweep.
Option Base 1
Const Limit = 10, Greeting = "hello"
Global Const Scale2 = Limit * 2
Public Counter As Long
Private Names(1 To 5) As String
Dim Grid(3, 1 To 4) As Double
Dim Dyn() As Variant
Dim Fixed As String * 8
Dim Started As Date

Type Point
  x As Double
  y As Double
  tag As String * 4
End Type

Type Shape
  corners(4) As Point
  count As Integer
End Type

Declare Function NativeTicks Lib "libnative.so" Alias "ticks" (ByVal n As Long) As Long
Declare Sub NativeReset Lib "libnative.so" ()

Class Account
  Private balance As Currency
  Public owner As String
  Sub New(name As String)
    owner = name
    balance = 0
  End Sub
  Sub Deposit(amount As Currency)
    If amount <= 0 Then Exit Sub
    balance = balance + amount
  End Sub
  Function Current() As Currency
    Current = balance
  End Function
  Property Get Holder() As String
    Holder = owner
  End Property
  Property Let Holder(value As String)
    owner = value
  End Property
End Class

Function Square(ByVal n As Double) As Double
  Square = n * n
End Function

Function Describe(v As Variant, Optional2 As Integer) As String
  Select Case VarType(v)
    Case 2, 3
      Describe = "integer " & CStr(v)
    Case 5 To 6
      Describe = "number " & Format$(v, "0.00")
    Case Is > 7
      Describe = "other"
    Case Else
      Describe = "empty"
  End Select
End Function

Private Function Tally(n As Long) As Long
  Static total As Long
  total = total + n
  Tally = total
End Function

Sub Loops()
  Dim i As Integer, j As Integer, s As String
  For i = 1 To Limit Step 2
    For j = i To 1 Step -1
      Counter = Counter + i * j Mod 7
    Next j
  Next i
  i = 0
  Do While i < 5
    i = i + 1
    If i = 3 Then Exit Do
  Loop
  Do
    i = i - 1
  Loop Until i <= 0
  While i < 3
    i = i + 1
  Wend
  s = String$(3, "a") + Left$(Greeting, 2) & Mid$(Greeting, 2, 3)
  Mid$(s, 1, 1) = "z"
  If Len(s) > 4 And Not (s = "") Or s Like "z*" Then
    Counter = -Counter
  ElseIf s <> "x" Xor i >= 2 Then
    Counter = Counter \ 2
  Else
    Counter = 2 ^ 3 / 4
  End If
End Sub

Sub Arrays()
  Dim p As Point, sh As Shape, k As Integer
  ReDim Dyn(1 To 3)
  ReDim Preserve Dyn(1 To 6)
  For k = 1 To 4
    sh.corners(k).y = Square(k)
  Next
  p.x = Limit: p.y = sh.count
  Grid(1, 2) = p.x + p.y
  Names(1) = "first"
  LSet Fixed = Names(1)
  RSet Fixed = "r"
  Erase Dyn
  k = UBound(Dyn) - LBound(Dyn, 1)
End Sub

Sub Files()
  Dim f As Integer, line1 As String, n As Long
  f = FreeFile
  Open "/tmp/sweep.txt" For Output As #f
  Print #f, "count"; Counter, Greeting
  Write #f, 1, "two"
  Close #f
  Open "/tmp/sweep.txt" For Input Access Read Shared As #f
  Line Input #f, line1
  Input #f, n
  If EOF(f) Then Seek #f, 1
  Close
  Open "/tmp/sweep.dat" For Binary As #2
  Put #2, 1, n
  Get #2, 1, n
  Close #2
End Sub

Sub Jumps(code As Integer)
  On Error GoTo Failed
  On code GoSub One, Two
  GoTo Done
One:
  Counter = 1
  Return
Two:
  Counter = 2
  Return
Failed:
  Resume Done
Done:
  Error 0 + code
End Sub

Sub Main()
  Dim acct As Account, text As String, d As Variant
  Set acct = New Account("main")
  acct.Deposit 12.5@
  text = acct.Holder
  acct.Holder = "other"
  d = Now: d = #1/2/2003#
  d = IIf(Counter > 0, Describe(Counter, 1), Describe(Empty, 0))
  Call Loops
  Arrays
  Files
  Jumps 1
  Counter = Tally(3) + Tally(4) + Scale2
  Set acct = Nothing
  MsgBox text & d, 0, "done"
End Sub
