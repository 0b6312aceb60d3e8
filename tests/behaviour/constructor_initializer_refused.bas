' A constructor whose initializer names a class without a constructor is
' refused, and the compile keeps nothing of its half-read head.
Class Base
  Public Tag As String
End Class

Class Derived As Base
  Sub New() As Base
    Tag = "derived"
  End Sub
End Class

Sub Main()
  Print "never run"
End Sub
