' The financial functions: depreciation, annuities at a rate and at rate 0,
' the returns of cash flows (under Option Base 1 every element is a flow),
' and the arguments they refuse.
Option Base 1

Function Cents(x As Double) As Double
  Cents = Int(x * 100 + 0.5) / 100
End Function

Function Basis(x As Double) As Double
  Basis = Int(x * 10000 + 0.5) / 10000
End Function

Sub Refused(name As String)
  Dim x As Double
  On Error GoTo Failed
  Select Case name
    Case "DDB": x = DDB(1000, 100, 5, 0)
    Case "SYD": x = SYD(1000, 100, 9, 10)
    Case "Pmt": x = Pmt(0.1, 0, 1000, 0, 0)
    Case "IPmt": x = IPmt(0.1, 4, 3, 1000, 0, 0)
    Case "NPer": x = NPer(0.1, -50, 1000, 0, 0)
    Case "FV": x = FV(1, 2000, -100, 0, 0)
  End Select
  Print name & " gave " & x
  Exit Sub
Failed:
  Print name & ": error " & Err
  Resume Done
Done:
End Sub

Sub Main()
  Dim period As Integer, total As Double
  Print "SLN " & SLN(1000, 100, 9) & ", SYD " & SYD(1000, 100, 9, 1) & ", DDB " & DDB(1000, 100, 5, 1)
  For period = 1 To 5
    total = total + DDB(1000, 100, 5, period)
  Next period
  Print "DDB over 5 periods: " & Cents(total)

  Print "Pmt(1%, 12, 1000) = " & Cents(Pmt(0.01, 12, 1000, 0, 0))
  Print "FV(0.5%, 10, -200, -500, 1) = " & Cents(FV(0.005, 10, -200, -500, 1))
  Print "PV(8%/12, 240, 500) = " & Cents(PV(0.08 / 12, 240, 500, 0, 0))
  Print "IPmt(10%/12, 1, 36, 8000) = " & Cents(IPmt(0.1 / 12, 1, 36, 8000, 0, 0))
  Print "PPmt(10%/12, 1, 24, 2000) = " & Cents(PPmt(0.1 / 12, 1, 24, 2000, 0, 0))
  Print "NPer(1%, -100, 1000) = " & Basis(NPer(0.01, -100, 1000, 0, 0))
  Print "Rate(48, -200, 8000) = " & Basis(Rate(48, -200, 8000, 0, 0, 0.1) * 100) & "%"

  Print "At rate 0: FV " & FV(0, 10, -100, 0, 0) & ", PV " & PV(0, 10, -100, 0, 0) & ", Pmt " & Pmt(0, 10, 1000, 0, 0) & ", NPer " & NPer(0, -100, 1000, 0, 0) & ", IPmt " & IPmt(0, 3, 10, 1000, 0, 0) & ", PPmt " & PPmt(0, 3, 10, 1000, 0, 0)

  Dim one(1) As Double, two(2) As Double, boat(6) As Double
  one(1) = 110
  two(1) = -100: two(2) = 110
  boat(1) = -120000: boat(2) = 39000: boat(3) = 30000
  boat(4) = 21000: boat(5) = 37000: boat(6) = 46000
  Print "NPV(10%, 110) = " & Cents(NPV(0.1, one))
  Print "IRR(-100, 110) = " & Basis(IRR(two, 0.1))
  Print "MIRR(boat, 10%, 12%) = " & Basis(MIRR(boat, 0.1, 0.12) * 100) & "%"
  Dim flows() As Double
  ReDim flows(4)
  flows(1) = -120000: flows(2) = 39000: flows(3) = 30000: flows(4) = 21000
  Print "MIRR of 4 flows = " & Basis(MIRR(flows, 0.1, 0.12) * 100) & "%"

  Refused "DDB"
  Refused "SYD"
  Refused "Pmt"
  Refused "IPmt"
  Refused "NPer"
  Refused "FV"
End Sub
