' Constants declared inside procedures, of every type, in Subs, Functions,
' class methods and Property procedures: each is a local of its procedure,
' which an image keeps and reads back with it.
Class Gauge
  Private mLevel As Long

  Sub Fill(amount As Long)
    Const cap& = 1000
    Const unit$ = " l"
    If amount > cap& Then amount = cap&
    mLevel = mLevel + amount
    Print "filled to "; mLevel; unit$
  End Sub

  Function Share(part As Integer) As Double
    Const whole# = 100.5
    Const small! = 0.25
    Share = whole# * part * small!
  End Function

  Property Get Level() As Long
    Const shown% = 2
    Level = mLevel * shown%
  End Property

  Property Let Level(value As Long)
    Const floor& = -5
    Const label = "level "
    If value < floor& Then value = floor&
    mLevel = value
    Print label; value
  End Property
End Class

Sub Kinds()
  Const i% = -12
  Const l& = 70000
  Const sg! = 1.5
  Const d# = 2.25
  Const c@ = 12.3456
  Const s$ = "text"
  Const e$ = ""
  Const b = True
  Const n = 7
  Const big = 3000000000
  Const half = 0.5
  Const dt = #3/4/2021#
  Print i%; l&; sg!; d#; c@; s$; "["; e$; "]"; b; n; big; half
  Print Year(dt); Month(dt); Day(dt)
  Print TypeName(i%); " "; TypeName(l&); " "; TypeName(sg!); " "; TypeName(d#); " "; TypeName(c@)
  Print TypeName(s$); " "; TypeName(b); " "; TypeName(n); " "; TypeName(big); " "; TypeName(dt)
End Sub

Function Twice(n As Long) As Long
  Const factor = 2
  Const prefix = "twice "
  Print prefix; n
  Twice = n * factor
End Function

Sub Main()
  Const nmax = 20
  Print nmax
  Kinds
  Print Twice(21)
  Dim g As New Gauge
  g.Fill 30
  g.Fill 5000
  Print g.Share(3)
  g.Level = -9
  Print g.Level
End Sub
