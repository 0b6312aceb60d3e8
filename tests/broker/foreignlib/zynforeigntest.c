/* Natives of several C call shapes that the foreign-call executor tests
   call through libffi, and natives that call back through a function
   pointer. Plain C, with real variadic functions. */
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>

#define EXPORT __attribute__((visibility("default")))

/* Small integers: the argument as the callee sees it, and a result cut to
   the small type from a 32-bit value. */
EXPORT int32_t ft_arg_i8(int8_t x) { return x + 1000; }
EXPORT int32_t ft_arg_u8(uint8_t x) { return x + 1000; }
EXPORT int32_t ft_arg_i16(int16_t x) { return x + 100000; }
EXPORT int32_t ft_arg_u16(uint16_t x) { return x + 100000; }
EXPORT int8_t ft_ret_i8(int32_t x) { return (int8_t)x; }
EXPORT uint8_t ft_ret_u8(int32_t x) { return (uint8_t)x; }
EXPORT int16_t ft_ret_i16(int32_t x) { return (int16_t)x; }
EXPORT uint16_t ft_ret_u16(int32_t x) { return (uint16_t)x; }

/* Floating point. */
EXPORT float ft_scale_float(float x, double factor) { return x * (float)factor; }
EXPORT double ft_mix_doubles(float a, double b, int32_t c, float d) { return a + b * c + d; }
/* What a float argument becomes when the call widens it: a double. */
EXPORT double ft_widened(double x, int32_t n) { return x * n; }

/* Structures returned by value: 8 and 12 bytes and 16 bytes of integers
   come back in registers, 16 bytes of a double and an integer in one
   floating-point and one integer register, 24 bytes in memory. */
struct FtPair { int32_t a, b; };
struct FtTriple { int32_t a, b, c; };
struct FtQuad { int32_t v[4]; };
struct FtMixed { double d; int64_t n; };
struct FtBig { int64_t v[3]; };
struct FtHuge { int64_t v[5]; };

EXPORT struct FtPair ft_make_pair(int32_t a, int32_t b) { struct FtPair p = {a, b}; return p; }
EXPORT struct FtTriple ft_make_triple(int32_t a) { struct FtTriple t = {a, a * 2, a * 3}; return t; }
EXPORT struct FtQuad ft_make_quad(int32_t a) {
  struct FtQuad q = {{a, a + 1, a + 2, a + 3}};
  return q;
}
EXPORT struct FtMixed ft_make_mixed(double d, int64_t* n) {
  struct FtMixed m = {d, *n};
  return m;
}
EXPORT struct FtBig ft_make_big(int32_t a) { struct FtBig b = {{a, -a, (int64_t)a << 40}}; return b; }

/* Structures by value. */
EXPORT int32_t ft_pair_difference(struct FtPair p) { return p.a - p.b; }
EXPORT double ft_sum_huge(int32_t bias, struct FtHuge h, struct FtPair p) {
  return (double)bias + h.v[0] + h.v[1] + h.v[2] + h.v[3] + h.v[4] + p.a * p.b;
}
EXPORT double ft_mixed_total(struct FtMixed m) { return m.d + (double)m.n; }

/* The system's 16-byte VARIANT: type word at 0, an 8-byte value at 8. */
struct FtVariant {
  uint16_t vt, reserved1, reserved2, reserved3;
  union { int64_t llVal; double dblVal; void* byref; } u;
};
EXPORT double ft_variant_double(struct FtVariant v) { return v.vt == 5 ? v.u.dblVal * 2 : -1; }
EXPORT struct FtVariant ft_make_variant_long(int32_t n) {
  struct FtVariant v = {3, 0, 0, 0, {0}};
  v.u.llVal = n;
  return v;
}

/* A result written through a pointer the caller gives first. */
EXPORT void ft_fill_pair(struct FtPair* out, int32_t a, int32_t b) {
  out->a = a;
  out->b = b;
}

/* Methods of a counter: the instance first; one with a result pointer
   after it. */
struct FtCounter { int32_t value; };
EXPORT int32_t ft_counter_add(struct FtCounter* self, int32_t n) { return self->value += n; }
EXPORT void ft_counter_snapshot(struct FtCounter* self, struct FtBig* out, int32_t scale) {
  out->v[0] = self->value;
  out->v[1] = (int64_t)self->value * scale;
  out->v[2] = scale;
}

/* A variadic native. */
EXPORT int32_t ft_format(char* out, int32_t size, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  int32_t written = vsnprintf(out, (size_t)size, format, arguments);
  va_end(arguments);
  return written;
}

/* Pointers kept whole. */
EXPORT void* ft_pointer_echo(void* p) { return p; }
EXPORT void* ft_high_pointer(void) { return (void*)(uintptr_t)0xFEDCBA9876543210ull; }

/* Many arguments, each weighed by its place so that a value in the wrong
   place shows: twelve integer-class values (six past the registers) among
   eight floating ones, then one integer value more, then one floating
   value more. */
EXPORT double ft_many(int8_t a, double x1, uint16_t b, float x2, int32_t c, const int32_t* p,
                      int16_t d, double x3, uint8_t e, uint32_t f, int32_t g, float x4, int32_t h,
                      int32_t i, double x5, int32_t j, float x6, double x7, double x8, int32_t k) {
  return a * 1.0 + b * 2.0 + c * 3.0 + *p * 4.0 + d * 5.0 + e * 6.0 + f * 7.0 + g * 8.0 +
         h * 9.0 + i * 10.0 + j * 11.0 + k * 12.0 + x1 * 13 + x2 * 14 + x3 * 15 + x4 * 16 +
         x5 * 17 + x6 * 18 + x7 * 19 + x8 * 20;
}
EXPORT int32_t ft_thirteen(int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6,
                           int32_t a7, int32_t a8, int32_t a9, int32_t a10, int32_t a11,
                           int32_t a12, int16_t a13) {
  return a1 + a2 * 2 + a3 * 3 + a4 * 4 + a5 * 5 + a6 * 6 + a7 * 7 + a8 * 8 + a9 * 9 + a10 * 10 +
         a11 * 11 + a12 * 12 + a13 * 13;
}
EXPORT float ft_nine(double x1, double x2, double x3, double x4, double x5, double x6, double x7,
                     double x8, float x9) {
  return (float)(x1 + x2 * 2 + x3 * 3 + x4 * 4 + x5 * 5 + x6 * 6 + x7 * 7 + x8 * 8 + x9 * 9);
}

/* Natives that call back. */
EXPORT double ft_call_mixed(double (*fn)(int32_t, double, void*, int8_t), void* p) {
  return fn(7, 2.5, p, -3) + 0.5;
}
EXPORT int32_t ft_call_small(int8_t (*fn)(int16_t), int16_t x) { return fn(x); }
EXPORT double ft_call_method(double (*fn)(void*, double), void* self) { return fn(self, 1.25); }
EXPORT int64_t ft_call_big(struct FtBig (*fn)(int32_t), int32_t a) {
  struct FtBig b = fn(a);
  return b.v[0] + b.v[1] + b.v[2];
}

/* Natives that call plans reach. */
EXPORT int32_t ft_add(int32_t a, int32_t b) { return a + b; }
/* Counts its calls, so a test sees that a refused call made none. */
EXPORT int32_t ft_call_count = 0;
EXPORT int32_t ft_counted_sum(int8_t a, int8_t b) {
  ++ft_call_count;
  return a + b;
}
/* A structure of two doubles: passed and returned in floating-point
   registers, which only a description of its members gets right. */
struct FtPoint { double x, y; };
EXPORT double ft_point_dot(struct FtPoint p, int32_t scale) { return (p.x * 10 + p.y) * scale; }
EXPORT struct FtPoint ft_make_point(double x, double y) { struct FtPoint p = {y, x}; return p; }
/* A structure of a float array and an int by value: the floats go in a
   floating-point register, the int in a general one. */
struct FtFloatsAndInt { float v[2]; int32_t n; };
EXPORT double ft_floats_and_int(struct FtFloatsAndInt s) { return (s.v[0] * 10 + s.v[1]) * s.n; }
/* A variadic sum of count 32-bit integers. */
EXPORT int32_t ft_sum_ints(int32_t count, ...) {
  va_list arguments;
  va_start(arguments, count);
  int32_t total = 0;
  for (int32_t i = 0; i < count; ++i) total += va_arg(arguments, int32_t);
  va_end(arguments);
  return total;
}
/* An argument by reference that the native changes. */
EXPORT void ft_double_short(int16_t* x) { *x = (int16_t)(*x * 2); }
