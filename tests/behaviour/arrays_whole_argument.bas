' A whole array written with empty parentheses, x(), wherever an array is
' passed: to Subs and Functions (Call or not, by name or as a member), to
' the array built-ins and to Erase; dynamic and fixed-size arrays alike.
Type Holder
  items(1 To 3) As Integer
End Type

Dim moduleArray(2) As String

Sub Fill(a() As Integer, first As Integer)
  Dim i As Integer
  For i = LBound(a()) To UBound(a())
    a(i) = first + i
  Next i
End Sub

Function Count(a() As Integer) As Integer
  Count = UBound(a()) - LBound(a()) + 1
End Function

Function Total(a() As Integer) As Long
  Dim i As Integer
  For i = LBound(a) To UBound(a)
    Total = Total + a(i)
  Next i
End Function

Function Joined(s() As String) As String
  Dim i As Integer
  For i = LBound(s()) To UBound(s())
    Joined = Joined & "[" & s(i) & "]"
  Next i
End Function

Sub Main()
  Dim x() As Integer, f(1 To 4) As Integer, n As Integer, h As Holder
  ReDim x(1 To 3)
  Fill x(), 10
  Print "Fill x(): " & x(1) & " " & x(2) & " " & x(3)
  Call Fill(x(), 20)
  Print "Call Fill(x()): " & x(1) & " " & x(3)
  n = Count(x())
  Print "Count(x()): " & n & " Total(x()): " & Total(x())
  Print "bounds of x(): " & LBound(x()) & " " & UBound(x()) & " " & UBound(x(), 1)
  Fill f(), 0
  Print "fixed f(): " & Count(f()) & " " & Total(f()) & " " & f(4)
  Fill h.items(), 5
  Print "member h.items(): " & Count(h.items()) & " " & Total(h.items()) & " " & UBound(h.items())
  moduleArray(0) = "a"
  moduleArray(2) = "c"
  Print "module array: " & Joined(moduleArray())
  Erase x()
  On Error Resume Next
  n = UBound(x())
  Print "Erase x(): error " & Err
  Err = 0
  On Error GoTo 0
  Erase f()
  Print "Erase f(): " & Total(f()) & " " & UBound(f())
End Sub
