' Arguments by reference and by value: variables, array elements, Type members,
' expressions and arguments of another type; results of every kind; Exit Sub
' and Exit Function; Static locals; module-level state.
Type Pair
  a As Integer
  b As String
End Type

Dim moduleCount As Integer
Dim trace As String

Sub AddOne(n As Integer)
  n = n + 1
End Sub

Sub AddOneByVal(ByVal n As Integer)
  n = n + 1
End Sub

Sub Triple(v As Variant)
  v = v * 3
End Sub

Sub Exclaim(v As Variant)
  v = v & "!"
End Sub

Sub SetText(s As String)
  s = "wxyz12"
End Sub

Sub AddPlus(s As String)
  s = s & "+"
End Sub

Sub Swap(x As Integer, y As Integer)
  Dim t As Integer
  t = x
  x = y
  y = t
End Sub

Sub Both(x As Integer, y As Integer)
  x = x + 1
  y = y + 10
End Sub

Sub FillPair(p As Pair)
  p.a = 7
  p.b = "seven"
End Sub

Sub TouchCopy(ByVal n As Integer, s As String)
  n = 0
  s = "s" & n
End Sub

Function Repeat(text As String, count As Integer) As String
  Dim i As Integer, result As String
  For i = 1 To count
    result = result & text
  Next i
  Repeat = result
End Function

Function Pick(n As Integer) As Variant
  If n = 1 Then
    Pick = 42
  ElseIf n = 2 Then
    Pick = "forty-two"
  Else
    Pick = 4.25
  End If
End Function

Function MakePair(n As Integer) As Pair
  MakePair.a = n
  MakePair.b = "pair" & n
End Function

Function FirstNegative(limit As Integer) As Integer
  Dim i As Integer
  FirstNegative = -1
  For i = 0 To limit
    If i * i > 20 Then
      FirstNegative = i
      Exit Function
    End If
  Next i
  trace = trace & "not found;"
End Function

Sub Early(n As Integer)
  trace = trace & "in" & n & ";"
  If n > 1 Then Exit Sub
  trace = trace & "end" & n & ";"
End Sub

Function Counter() As Integer
  Static calls As Integer
  calls = calls + 1
  Counter = calls
End Function

Sub Bump()
  moduleCount = moduleCount + 5
End Sub

Function Depth(n As Integer) As Long
  If n = 0 Then
    Depth = 0
  Else
    Depth = 1 + Depth(n - 1)
  End If
End Function

Function Fib(n As Integer) As Long
  If n < 2 Then
    Fib = n
  Else
    Fib = Fib(n - 1) + Fib(n - 2)
  End If
End Function

Sub Main()
  Dim i As Integer, j As Integer, arr(3) As Integer, p As Pair, q As Pair
  Dim s As String, v As Variant, d As Double, f As String * 4

  i = 1
  AddOne i
  Print "variable by reference: " & i
  AddOneByVal i
  Print "variable by value: " & i
  AddOne (i)
  Print "parenthesized: " & i
  AddOne i + 0
  Print "expression: " & i
  Call AddOne(i)
  Print "Call: " & i

  arr(2) = 10
  AddOne arr(2)
  Print "array element: " & arr(2)
  AddOneByVal arr(2)
  Print "array element by value: " & arr(2)

  p.a = 3
  AddOne p.a
  Print "Type member: " & p.a
  s = "x"
  AddPlus p.b
  AddPlus s
  Print "String arguments: " & p.b & " " & s

  j = 4
  Triple j
  d = 2.5
  Triple d
  s = "abc"
  Exclaim s
  Print "through a Variant: " & j & " " & d & " " & s
  arr(3) = 7
  Triple arr(3)
  p.a = 5
  Triple p.a
  Print "element and member through a Variant: " & arr(3) & " " & p.a
  Triple (j)
  Print "parenthesized through a Variant: " & j
  f = "ab"
  Print "fixed before: [" & f & "]"
  SetText f
  Print "fixed-length through a String: [" & f & "]"

  i = 1
  j = 2
  Swap i, j
  Print "swap: " & i & " " & j
  arr(0) = 5
  arr(1) = 6
  Swap arr(0), arr(1)
  Print "swap elements: " & arr(0) & " " & arr(1)
  i = 1
  Both i, i
  Print "same variable twice: " & i

  FillPair p
  Print "Type by reference: " & p.a & " " & p.b
  i = 9
  s = ""
  TouchCopy i, s
  Print "by value then by reference: " & i & " " & s

  Print "String result: [" & Repeat("ab", 3) & "] [" & Repeat("ab", 0) & "]"
  Print "Variant results: " & Pick(1) & " " & Pick(2) & " " & Pick(3)
  Print "Variant result types: " & TypeName(Pick(1)) & " " & TypeName(Pick(2)) & " " & TypeName(Pick(3))
  q = MakePair(12)
  Print "Type result: " & q.a & " " & q.b

  trace = ""
  Print "Exit Function: " & FirstNegative(10) & " " & FirstNegative(3) & " " & trace
  trace = ""
  Early 1
  Early 2
  Print "Exit Sub: " & trace

  Print "Static local: " & Counter() & " " & Counter() & " " & Counter()

  moduleCount = 1
  Bump
  Bump
  Print "module variable: " & moduleCount

  Print "recursion depth 1000: " & Depth(1000)
  Print "Fib(15): " & Fib(15)
End Sub
