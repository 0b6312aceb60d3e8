' The cash flows of IRR, MIRR and NPV, and a whole array passed by
' reference, taken from fixed-size arrays that live inside something else:
' a Type's variable (by name and by reference), an element of an array of
' Types, and an object, inside its methods and from outside. Such an array
' is its own storage. Flows held through a descriptor read alike: a
' class's dynamic array, a module's array and an array parameter.
Option Base 1

Type Plan
  flows(1 To 4) As Double
  rate As Double
End Type

Class Ledger
  Public cash(3) As Double
  Public grown() As Double

  Sub Fill()
    cash(1) = 110: cash(2) = 0: cash(3) = 0
    ReDim grown(2)
    grown(1) = -100: grown(2) = 121
  End Sub

  Function Worth() As Double
    Worth = NPV(0.1, cash)
  End Function

  Function GrownReturn() As Double
    GrownReturn = IRR(grown, 0.1)
  End Function
End Class

Dim monthly(1 To 3) As Double

Function Basis(x As Double) As Double
  Basis = Int(x * 10000 + 0.5) / 10000
End Function

Sub Show(label As String, values() As Double)
  Dim i As Integer, text As String
  For i = LBound(values) To UBound(values)
    text = text & " " & values(i)
  Next i
  Print label & ":" & text
End Sub

Function PlanReturn(p As Plan) As Double
  PlanReturn = IRR(p.flows, p.rate)
End Function

Function Worth(discount As Double, amounts() As Double) As Double
  Worth = NPV(discount, amounts)
End Function

Sub Main()
  Dim first As Plan
  first.flows(1) = -100: first.flows(2) = 30: first.flows(3) = 40: first.flows(4) = 50
  first.rate = 0.1
  Print "IRR of a Type's flows = " & Basis(IRR(first.flows, first.rate))
  Print "MIRR of a Type's flows = " & Basis(MIRR(first.flows, 0.1, 0.12))
  Print "NPV of a Type's flows = " & Basis(NPV(first.rate, first.flows))
  Show "a Type's flows", first.flows
  Print "IRR of a Type by reference = " & Basis(PlanReturn(first))

  Dim plans(2) As Plan
  plans(2).flows(1) = -1000: plans(2).flows(2) = 500
  plans(2).flows(3) = 400: plans(2).flows(4) = 300
  Print "IRR of the second plan = " & Basis(IRR(plans(2).flows, 0.1))
  Show "the second plan", plans(2).flows
  Show "the first plan", plans(1).flows

  Dim book As New Ledger
  book.Fill
  Print "NPV inside the object = " & Basis(book.Worth())
  Print "NPV from outside = " & Basis(NPV(0.1, book.cash))
  Print "IRR of its dynamic array = " & Basis(book.GrownReturn())
  Show "the object's cash", book.cash

  monthly(1) = 0: monthly(2) = 0: monthly(3) = 133.1
  Print "NPV of a module's array = " & Basis(NPV(0.1, monthly))
  Print "NPV of an array parameter = " & Basis(Worth(0.1, monthly))
End Sub
