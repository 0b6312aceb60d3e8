/* The natives that the behaviour programs declare and call: plain C, one
   function per way a BASIC value reaches a native. */
#include <ctype.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

/* The engine's Variant: the type word at 0, the value at 8. */
typedef struct {
  uint16_t vt;
  uint16_t reserved[3];
  union {
    int16_t i;
    int32_t l;
    float f;
    double d;
    void* p;
  } v;
} Variant;

enum { VT_I2 = 2, VT_I4 = 3, VT_R4 = 4, VT_R8 = 5 };

/* A BASIC Type {n As Integer, l As Long, d As Double, s As String * 4}. */
typedef struct {
  int16_t n;
  int32_t l;
  double d;
  char s[4];
} Rec;

int32_t ct_add(int32_t a, int32_t b) { return a + b; }

int16_t ct_twice_short(int16_t a) { return (int16_t)(a * 2); }

double ct_mix(double d, float f, int16_t i, int32_t l) { return d + f + i + l; }

void ct_bump(int32_t* n, int32_t by) { *n += by; }

void ct_halve(double* d) { *d /= 2; }

int32_t ct_length(const char* s) { return s ? (int32_t)strlen(s) : -1; }

/* A String by reference: the address of the String, whose text comes first. */
void ct_upper_ref(char** s) {
  for (char* c = *s; c && *c; ++c) *c = (char)toupper((unsigned char)*c);
}

/* Cuts the text short where it stands. */
void ct_cut_ref(char** s, int32_t length) {
  if (*s && (int32_t)strlen(*s) > length) (*s)[length] = '\0';
}

const char* ct_greeting(void) { return "hello from C"; }

const char* ct_null_text(void) { return NULL; }

double ct_variant_double(Variant v) {
  switch (v.vt) {
    case VT_I2: return v.v.i;
    case VT_I4: return v.v.l;
    case VT_R4: return v.v.f;
    case VT_R8: return v.v.d;
    default: return -1;
  }
}

int32_t ct_variant_type(Variant v) { return v.vt; }

void ct_variant_set_long(Variant* v, int32_t value) {
  v->vt = VT_I4;
  v->v.l = value;
}

double ct_rec_sum(const Rec* r) { return r->n + r->l + r->d + (r->s[0] == 'a' ? 1000 : 0); }

void ct_rec_fill(Rec* r) {
  r->n = 7;
  r->l = 70000;
  r->d = 2.5;
  memcpy(r->s, "wxyz", 4);
}

/* Eleven arguments of mixed kinds, each weighed by its position, so that a
   value in the wrong place shows. */
double ct_sum11(int16_t a1, int32_t a2, double a3, float a4, int32_t a5, double a6, int16_t a7,
                int32_t a8, double a9, int32_t a10, double a11) {
  return a1 * 1 + a2 * 2 + a3 * 3 + a4 * 4 + a5 * 5 + a6 * 6 + a7 * 7 + a8 * 8 + a9 * 9 +
         a10 * 10 + a11 * 11;
}

/* An Object by reference: the address of a word that holds its handle. */
int32_t ct_object_present(void** object) { return *object != NULL ? 1 : 0; }

/* A BASIC Type {x As Long, y As Long}: small enough to come back in
   registers. */
typedef struct {
  int32_t x;
  int32_t y;
} Pair;

Pair ct_pair_make(int32_t x, int32_t y) {
  Pair pair = {x, y};
  return pair;
}

/* A Rec by value: too large for registers, so it comes back through
   memory the caller gives. */
Rec ct_rec_make(int16_t n, double d) {
  Rec rec = {n, n * 1000, d, {'m', 'a', 'd', 'e'}};
  return rec;
}

/* A BASIC array reaches a native as the address of its first element. */
int32_t ct_array_sum(const int32_t* element, int32_t count) {
  int32_t sum = 0;
  for (int32_t i = 0; i < count; ++i) sum += element[i];
  return sum;
}

void ct_array_scale(int32_t* element, int32_t count, int32_t by) {
  for (int32_t i = 0; i < count; ++i) element[i] *= by;
}

double ct_double_array_sum(const double* element, int32_t count) {
  double sum = 0;
  for (int32_t i = 0; i < count; ++i) sum += element[i];
  return sum;
}

/* Seventy Longs, each weighed by its position: a call of more arguments
   than fit in registers, most of them on the native stack. */
#define CT_TEN(p)                                                                            \
  int32_t p##0, int32_t p##1, int32_t p##2, int32_t p##3, int32_t p##4, int32_t p##5,         \
      int32_t p##6, int32_t p##7, int32_t p##8, int32_t p##9
#define CT_WEIGH_TEN(p, w)                                                                   \
  (p##0 * (w + 1) + p##1 * (w + 2) + p##2 * (w + 3) + p##3 * (w + 4) + p##4 * (w + 5) +      \
   p##5 * (w + 6) + p##6 * (w + 7) + p##7 * (w + 8) + p##8 * (w + 9) + p##9 * (w + 10))
int32_t ct_weigh70(CT_TEN(a), CT_TEN(b), CT_TEN(c), CT_TEN(d), CT_TEN(e), CT_TEN(f),
                   CT_TEN(g)) {
  return CT_WEIGH_TEN(a, 0) + CT_WEIGH_TEN(b, 10) + CT_WEIGH_TEN(c, 20) + CT_WEIGH_TEN(d, 30) +
         CT_WEIGH_TEN(e, 40) + CT_WEIGH_TEN(f, 50) + CT_WEIGH_TEN(g, 60);
}

/* Structures whose members are arrays, by value: the ABI places each
   element by its type, so floats and doubles come back in floating-point
   registers (two floats share one), and the eightbyte of two 32-bit
   integers in a general one. */
typedef struct {
  float v[2];
} Floats2;

typedef struct {
  double v[2];
} Doubles2;

typedef struct {
  float f[2];
  int32_t n[2];
} Mixed2;

Floats2 ct_floats_make(float a, float b) {
  Floats2 made = {{a, b}};
  return made;
}

Doubles2 ct_doubles_make(double a, double b) {
  Doubles2 made = {{a, b}};
  return made;
}

Mixed2 ct_mixed_make(int32_t k) {
  Mixed2 made = {{k + 0.5f, k + 0.25f}, {k, -k}};
  return made;
}
