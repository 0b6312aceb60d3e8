' A call whose routine cannot be reached fails before the routine runs:
' the values made for its arguments (joined text, converted text,
' Variants) are given up with it, however often the error is taken.
Declare Sub ct_nowhere Lib "tq5nosuchlibrary" (ByVal s As String, ByVal n As Long)
Declare Function ct_unfound Lib "tq5calltest" (ByVal s As String, ByVal v As Variant) As Long

Sub Main()
  Dim i As Integer
  Dim n As Long
  Dim word As String
  On Error Resume Next
  For i = 1 To 3
    word = "item " & CStr(i)
    Err = 0
    ct_nowhere word & " of " & CStr(3), i
    Print "no library " & Err
    Err = 0
    n = ct_unfound("text " & word, CVar(word & "!"))
    Print "no entry " & Err & " " & n
  Next
  Print "done"
End Sub
