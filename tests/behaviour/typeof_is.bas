' TypeOf ... Is: the class itself, its bases at any depth, case ignored,
' and a reference that is Nothing. A variable of a base class that holds a
' derived object answers for the object's own class.
Class Shape
  Public Sides As Integer
End Class

Class Polygon As Shape
End Class

Class Square As Polygon
End Class

Class Circle
End Class

Sub Report(label As String, truth As Integer)
  Print label & ": " & truth
End Sub

Sub TestNothing()
  Dim nothingness As Object
  On Error GoTo Failed
  If TypeOf nothingness Is Shape Then Report "Nothing is Shape", True
  Print "never"
  Exit Sub
Failed:
  Print "Nothing: error " & Err
  Resume Done
Done:
End Sub

Sub Main()
  Dim s As Object, p As Polygon, c As Circle
  Set s = New Square
  If TypeOf s Is Square Then Report "Square is Square", True
  If TypeOf s Is Polygon Then Report "Square is Polygon", True
  If TypeOf s Is shape Then Report "Square is Shape", True
  If TypeOf s Is Circle Then Report "Square is Circle", True Else Report "Square is Circle", False
  Set p = s
  If TypeOf p Is Square Then Report "through a Polygon variable, Square", True
  Set c = New Circle
  If TypeOf c Is Circle Then Report "Circle is Circle", True
  If TypeOf c Is Shape Then Report "Circle is Shape", True Else Report "Circle is Shape", False
  Dim sq As Square, outer As Shape, middle As Polygon
  Set sq = New Square
  Set outer = sq
  Set middle = sq
  If TypeOf outer Is Square Then Report "Shape variable, Square", True Else Report "Shape variable, Square", False
  If TypeOf middle Is Square Then Report "Polygon variable, Square", True Else Report "Polygon variable, Square", False
  If TypeOf outer Is Polygon Then Report "Shape variable, Polygon", True Else Report "Shape variable, Polygon", False
  If TypeOf outer Is Circle Then Report "Shape variable, Circle", True Else Report "Shape variable, Circle", False
  Print TypeName(outer) & " " & (outer Is sq)
  TestNothing
End Sub
