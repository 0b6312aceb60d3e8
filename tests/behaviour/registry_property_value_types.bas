' VarType and TypeName of a property read name the type of the value the
' property gives, as they do for a method's result, a public member and a
' late-bound read: a class's own properties and a registry object's alike.
' An object, and a Variant that holds one, stays the private type 15.
Class Part
  Public Code As Long
  Private held As Variant
  Property Get PInt() As Integer
    PInt = 7
  End Property
  Property Get PStr() As String
    PStr = "seven"
  End Property
  Property Get PVar() As Variant
    PVar = held
  End Property
  Property Let PVar(v As Variant)
    held = v
  End Property
  Property Get Self() As Part
    Set Self = Me
  End Property
  Function Twice() As Double
    Twice = 2 * Code
  End Function
End Class

Sub Main()
  Dim p As Part, c As Calc.Counter, late As Variant, v As Variant
  Set p = New Part
  Print VarType(p.PInt()); TypeName(p.PInt()); VarType(p.PInt); TypeName(p.PInt)
  Print VarType(p.PStr); TypeName(p.PStr)
  p.PVar = 30
  Print VarType(p.PVar); TypeName(p.PVar);
  p.PVar = "abc"
  Print VarType(p.PVar); TypeName(p.PVar);
  p.PVar = 2.5
  Print VarType(p.PVar); TypeName(p.PVar)
  Print VarType(p.Self); TypeName(p.Self); VarType(p.Twice()); TypeName(p.Code)
  Set late = p
  Print VarType(late.PStr); TypeName(late.PInt)
  Set c = New Calc.Counter(5)
  Print VarType(c.Value); TypeName(c.Value); VarType(c); TypeName(c)
  Set v = p
  Print VarType(v); TypeName(v)
End Sub
