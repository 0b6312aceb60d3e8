' Each compile error is named once, at its place in the file: a mistake
' in a procedure header (here), in a Type block (the first module after
' it) and a Type declared twice in one module (the second).
Sub Line()
End Sub
