' Members of BASIC class objects called late-bound through a Variant: each
' call binds the member's name to the object's class (a method, a property
' Get, a member that a base class declares), converts the arguments to the
' parameters and enters the procedure. A late-bound call expects an object.
Class Node
  Public Tag As String
  Private mNext As Node
  Function Link(n As Node) As Node
    Set mNext = n
    Set Link = Me
  End Function
  Function Follow() As Node
    Set Follow = mNext
  End Function
  Property Get Successor() As Node
    Set Successor = mNext
  End Property
  Function Count(k As Integer) As Node
    k = k + 1
    Set Count = Me
  End Function
  Function Named(ByVal s As String, t As String) As Node
    Print "named " & s & " " & t
    t = t & "!"
    Set Named = Me
  End Function
  Function Width() As Integer
    Width = 3
  End Function
End Class

Class Leaf As Node
  Function Follow() As Node
    Print "leaf follow " & Tag
    Set Follow = Me
  End Function
End Class

Class Other
  Function Follow() As Other
    Print "other follow"
    Set Follow = Me
  End Function
End Class

Sub Main()
  Dim a As New Node, b As New Node, l As New Leaf, t As New Other
  Dim v As Variant, x As Node, y As Variant, k As Integer, s As String
  a.Tag = "a": b.Tag = "b": l.Tag = "l"
  Set v = a
  Set x = v.Link(b)
  Print "link gives " & x.Tag
  Set x = v.Follow()
  Print "follow gives " & x.Tag
  Set x = v.Successor
  Print "successor is " & x.Tag
  k = 4
  Set x = v.Count(k)
  Print "k " & k
  s = "text"
  Set x = v.Named(s, s)
  Print "s " & s
  ' The same members on objects of other classes.
  Set v = l
  Set x = v.Follow()
  Set x = v.Link(a)
  Print "leaf link gives " & x.Tag & ", follows " & l.Follow().Tag
  Set v = t
  Set y = v.Follow()
  Set v = a
  Set x = v.Follow()
  Print "node follows " & x.Tag
  On Error Resume Next
  Set x = v.Missing
  Print "unknown member: error " & Err
  Err = 0
  y = v.Tag
  Print "data member: error " & Err & " " & Error$
  Err = 0
  Set x = v.Width()
  Print "Integer result: error " & Err
  Err = 0
  Set x = v.Link()
  Print "missing argument: error " & Err & " " & Error$
  Err = 0
  Set x = v.Follow(1)
  Print "extra argument: error " & Err
  Err = 0
  Set y = v.Link(t)
  Print "argument of another class: error " & Err
  Err = 0
  Set v = Nothing
  Set x = v.Follow()
  Print "no object: error " & Err
End Sub
