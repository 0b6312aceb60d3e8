' Classes whose member variables hold objects of a class: a member of
' another class, a member of the class's own type, and an object member or
' property handed ByRef to a procedure. Each program compiles and tears
' down without losing a declaration.
Class Cnt
  Public N As Integer
  Sub Delete()
    Print "delete cnt " & N
  End Sub
End Class

Class Holder
  Public inner As Cnt
  Public Child As Cnt
  Property Get Kept() As Cnt
    Set Kept = inner
  End Property
End Class

Class Probe
  Public Other As Probe
  Public Tag As String
End Class

Sub Describe(c As Cnt)
  Print "describe " & c.N
  c.N = c.N + 10
End Sub

Sub Main()
  Dim h As Holder, p As Probe, q As Probe
  Set h = New Holder
  Set h.inner = New Cnt
  h.inner.N = 1
  Set h.Child = New Cnt
  h.Child.N = 2
  Describe h.Child
  Describe h.Kept
  Print "child " & h.Child.N & ", inner " & h.inner.N
  Set p = New Probe
  Set q = New Probe
  p.Tag = "p"
  q.Tag = "q"
  Set p.Other = q
  Print "other " & p.Other.Tag
  Set p.Other = Nothing
  Set h = Nothing
  Print "done"
End Sub
