' A call instruction keeps its plan after its first run: every later run
' goes through the kept plan with its own values, and gives what a first
' run gives, failures included.
Class Held
End Class

Type Rec
  n As Integer
  l As Long
  d As Double
  s As String * 4
End Type

Declare Function ct_add Lib "tq5calltest" (ByVal a As Long, ByVal b As Long) As Long
Declare Function ct_twice_short Lib "tq5calltest" (ByVal a As Integer) As Integer
Declare Function ct_mix Lib "tq5calltest" (ByVal d As Double, ByVal f As Single, ByVal i As Integer, ByVal l As Long) As Double
Declare Sub ct_bump Lib "tq5calltest" (n As Long, ByVal by As Long)
Declare Sub ct_halve Lib "tq5calltest" (d As Double)
Declare Function ct_length Lib "tq5calltest" (ByVal s As String) As Long
Declare Sub ct_upper_ref Lib "tq5calltest" (s As String)
Declare Function ct_variant_double Lib "tq5calltest" (ByVal v As Variant) As Double
Declare Sub ct_variant_set_long Lib "tq5calltest" (v As Variant, ByVal value As Long)
Declare Function ct_rec_sum Lib "tq5calltest" (r As Rec) As Double
Declare Function ct_sum11 Lib "tq5calltest" (ByVal a1 As Integer, ByVal a2 As Long, ByVal a3 As Double, ByVal a4 As Single, ByVal a5 As Long, ByVal a6 As Double, ByVal a7 As Integer, ByVal a8 As Long, ByVal a9 As Double, ByVal a10 As Long, ByVal a11 As Double) As Double
Declare Function ct_array_sum Lib "tq5calltest" (a() As Long, ByVal count As Long) As Long
Declare Function ct_object_present Lib "tq5calltest" (o As Object) As Long
Declare Function ct_add_currency Lib "tq5calltest" Alias "ct_add" (ByVal c As Currency, ByVal b As Long) As Long

Sub Main()
  Dim k As Integer, n As Long, d As Double, s As String, v As Variant, r As Rec, o As Object
  Dim a(1 To 3) As Long
  Dim given As Variant

  n = 1
  For k = 1 To 3
    Print "round " & k
    Print "  add " & ct_add(n, -k) & " short " & ct_twice_short(-100 * k) & " mix " & ct_mix(k / 2, k / 4, k, 1000 * k)
    d = 10 * k
    ct_bump n, k
    ct_halve d
    Print "  byref " & n & " " & d
    s = String$(k, "x")
    ct_upper_ref s
    Print "  text " & ct_length(s & "ab") & " " & s & " " & ct_length(CStr(k * 11))
    v = k * 1.5
    Print "  variant " & ct_variant_double(v) & " " & ct_variant_double(CStr(k))
    ct_variant_set_long v, 100 + k
    Print "  variant set " & v & " " & TypeName(v)
    r.n = k: r.l = 10 * k: r.d = 0.25: r.s = Mid$("abcz", k, 1)
    Print "  type " & ct_rec_sum(r)
    a(1) = k: a(2) = 2 * k: a(3) = 3 * k
    Print "  array " & ct_array_sum(a(), 3)
    Print "  eleven " & ct_sum11(k, 2, 3, 4, 5, 6, 7, 8, 9, 10, k / 4)
    If k = 2 Then Set o = New Held Else Set o = Nothing
    Print "  object " & ct_object_present(o)

    On Error Resume Next
    given = Choose(k, 21, "x", 40000)
    Err = 0
    n = n + ct_twice_short(given)
    Print "  converted " & Err & " " & n
    Err = 0
    d = ct_add_currency(k, 2)
    Print "  currency " & Err
    On Error GoTo 0
  Next k
End Sub
