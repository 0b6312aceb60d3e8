' A late-bound call of a member that the object lacks (error 422) lets go
' of the arguments it was given: a Variant, a String, an object made for
' the call, whose Delete runs at once. Its second call passes the object
' as a value, as the member's first use told the compiler; the run goes on.
Class Node
  Public Name As String
  Sub Delete()
    Print "delete " & Name
  End Sub
End Class

Function Made(ByVal name As String) As Node
  Dim n As New Node
  n.Name = name
  Set Made = n
End Function

Sub Main()
  Dim target As Variant, kept As New Node, x As Node, i As Integer
  Set target = Made("called")
  kept.Name = "kept"
  On Error Resume Next
  Set x = target.Missing(kept)
  Print "by reference: error " & Err
  Err = 0
  For i = 1 To 2
    Set x = target.Missing(Made("made" & i))
    Print "made for the call: error " & Err
    Err = 0
  Next i
  Set x = target.Absent("text" & i, CVar(i), Made("third"))
  Print "three arguments: error " & Err
  Err = 0
  Set kept = Nothing
  Set target = Nothing
  Print "end"
End Sub
