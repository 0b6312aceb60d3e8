' User Types: nesting, fixed-length String members, deep copies, Types passed
' by reference and returned, Types in module storage and in arrays.
Type Inner
  code As String * 3
  value As Double
End Type

Type Middle
  name As String
  inner As Inner
  marks(1 To 2) As Integer
End Type

Type Outer
  id As Long
  middle As Middle
  note As Variant
End Type

Dim current As Outer

Sub Rename(o As Outer, text As String)
  o.middle.name = text
  o.middle.inner.code = text
  o.middle.marks(2) = Len(text)
End Sub

Sub Multiply(i As Inner, factor As Double)
  i.value = i.value * factor
End Sub

Function Copied(o As Outer) As Outer
  Copied = o
  Copied.id = o.id + 1
  Copied.middle.name = o.middle.name & "'"
End Function

Function Marked(n As Integer) As Middle
  Marked.name = "marked"
  Marked.marks(1) = n
  Marked.marks(2) = n * 2
  Marked.inner.code = "mk"
End Function

Sub SetCurrent(n As Long)
  current.id = n
  current.middle.name = "module" & n
End Sub

Function Describe(o As Outer) As String
  Describe = o.id & " " & o.middle.name & " [" & o.middle.inner.code & "] " & o.middle.inner.value & " " & o.middle.marks(1) & "," & o.middle.marks(2) & " " & o.note
End Function

Sub Main()
  Dim a As Outer, b As Outer, list(1 To 2) As Outer, m As Middle
  a.id = 1
  a.middle.name = "alpha"
  a.middle.inner.code = "abcdef"
  a.middle.inner.value = 1.5
  a.middle.marks(1) = 10
  a.note = "note"
  Print "nested: " & Describe(a)
  a.middle.inner.code = "x"
  Print "fixed-length padded: [" & a.middle.inner.code & "] " & Len(a.middle.inner.code)

  b = a
  b.middle.name = "beta"
  b.middle.inner.code = "yyy"
  b.middle.marks(1) = 20
  b.note = 5
  Print "copy: " & Describe(b)
  Print "original: " & Describe(a)

  Rename a, "gamma"
  Print "by reference: " & Describe(a)
  Multiply a.middle.inner, 4
  Print "nested member by reference: " & a.middle.inner.value

  b = Copied(a)
  Print "returned: " & Describe(b)
  Print "argument untouched: " & Describe(a)

  m = a.middle
  m.name = "middle"
  m.marks(1) = 99
  Print "member copy: " & m.name & " " & m.inner.code & " " & m.marks(1) & " " & a.middle.name & " " & a.middle.marks(1)
  a.middle = m
  m.name = "later"
  Print "member assigned: " & a.middle.name & " " & a.middle.marks(1)

  m = Marked(4)
  Print "array members of a Type result: " & m.name & " " & m.marks(1) & " " & m.marks(2) & " [" & m.inner.code & "]"

  list(1) = a
  list(2) = list(1)
  list(2).middle.name = "second"
  Print "array elements: " & list(1).middle.name & " " & list(2).middle.name & " " & list(2).middle.marks(1)
  Rename list(2), "elem"
  Print "element by reference: " & Describe(list(2))

  SetCurrent 7
  Print "module Type: " & current.id & " " & current.middle.name
  a = current
  SetCurrent 8
  Print "copied from module: " & a.id & " " & a.middle.name & " now " & current.middle.name
End Sub
