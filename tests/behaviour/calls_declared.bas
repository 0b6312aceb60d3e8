' Declare'd routines of a C library: values by value and by reference,
' Strings, Variants, a user Type, eleven arguments, and the failures of
' loading a library and finding an entry.
Class Held
  Sub Delete()
    Print "held deleted"
  End Sub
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
Declare Sub ct_cut_ref Lib "tq5calltest" (s As String, ByVal length As Long)
Declare Function ct_greeting Lib "tq5calltest" () As String
Declare Function ct_null_text Lib "tq5calltest" () As String
Declare Function ct_variant_double Lib "tq5calltest" (ByVal v As Variant) As Double
Declare Function ct_variant_type Lib "tq5calltest" (ByVal v As Variant) As Long
Declare Sub ct_variant_set_long Lib "tq5calltest" (v As Variant, ByVal value As Long)
Declare Function ct_rec_sum Lib "tq5calltest" (r As Rec) As Double
Declare Sub ct_rec_fill Lib "tq5calltest" (r As Rec)
Declare Function ct_sum11 Lib "tq5calltest" (ByVal a1 As Integer, ByVal a2 As Long, ByVal a3 As Double, ByVal a4 As Single, ByVal a5 As Long, ByVal a6 As Double, ByVal a7 As Integer, ByVal a8 As Long, ByVal a9 As Double, ByVal a10 As Long, ByVal a11 As Double) As Double
Declare Function ct_twice_alias Lib "tq5calltest" Alias "ct_twice_short" (ByVal a As Integer) As Integer
Declare Function ct_object_present Lib "tq5calltest" (o As Object) As Long
Declare Function ct_add_currency Lib "tq5calltest" Alias "ct_add" (ByVal c As Currency, ByVal b As Long) As Long
Declare Function ct_by_ordinal Lib "tq5calltest" Alias "#1" () As Long
Declare Function ct_missing Lib "tq5calltest" () As Long
Declare Function ct_nothing Lib "tq5nosuchlibrary" () As Long

Sub Main()
  Dim n As Long, d As Double, s As String, v As Variant, r As Rec, i As Integer

  Print "add " & ct_add(40, 2) & " " & ct_add(-7, 3)
  Print "short " & ct_twice_short(-300) & " alias " & ct_twice_alias(21)
  Print "mix " & ct_mix(1.5, 0.25, 3, 100000)
  ' A Long result where a Double is expected, an Integer argument given a Long value.
  d = ct_add(1, 2): i = 7
  Print "converted " & d & " " & ct_twice_short(i + 1)

  n = 5
  ct_bump n, 10
  ct_bump n, -1
  d = 9
  ct_halve d
  Print "byref " & n & " " & d

  s = "abc"
  Print "length " & ct_length(s) & " " & ct_length(s & "de") & " " & ct_length("")
  ct_upper_ref s
  Print "upper " & s
  s = "abcdef"
  ct_cut_ref s, 2
  Print "cut [" & s & "] " & Len(s)
  Print "greeting [" & ct_greeting() & "] null [" & ct_null_text() & "] " & Len(ct_null_text())

  Print "variant " & ct_variant_double(2.75) & " " & ct_variant_double(CInt(12)) & " " & ct_variant_type("x")
  v = "text"
  Print "variant type " & ct_variant_type(v) & " " & ct_variant_type(Empty)
  v = Empty
  ct_variant_set_long v, 4711
  Print "variant set " & v & " " & TypeName(v)

  r.n = 1: r.l = 20: r.d = 0.5: r.s = "abcd"
  Print "type sum " & ct_rec_sum(r)
  ct_rec_fill r
  Print "type filled " & r.n & " " & r.l & " " & r.d & " " & r.s

  Print "eleven " & ct_sum11(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11)
  For i = 1 To 3
    n = ct_add(n, i)
  Next i
  Print "loop " & n

  ' The variable keeps its use: its object goes when the variable lets go.
  Dim o As Object
  Print "object " & ct_object_present(o)
  Set o = New Held
  Print "object " & ct_object_present(o) & " " & ct_object_present(o)
  Set o = Nothing
  Print "object released"

  On Error Resume Next
  n = ct_add_currency(1, 2)
  Print "currency " & Err
  Err = 0
  n = ct_by_ordinal()
  Print "ordinal " & Err
  Err = 0
  n = ct_missing()
  Print "missing " & Err
  Err = 0
  n = ct_nothing()
  Print "no library " & Err & " " & Error$(Err)
End Sub
