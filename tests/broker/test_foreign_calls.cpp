#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "broker/zyncodeword.h"
#include "broker/zynforeign.h"
#include "foundation/bimessagenumbers.h"
#include "foundation/zunativecallerror.h"
#include "platform/oleauto.h"
#include "tests/broker/foreign_fixture.h"

namespace {

struct Pair { int32_t a, b; };
struct Triple { int32_t a, b, c; };
struct Quad { int32_t v[4]; };
struct Mixed { double d; int64_t n; };
struct Big { int64_t v[3]; };
struct Huge { int64_t v[5]; };
struct Counter { int32_t value; };

// Small integer arguments reach the callee extended by their own sign, and
// small results are stored at their own width, extended by theirs.
TEST_F(ForeignTest, SmallIntegersKeepTheirSignAndWidth) {
  struct Case {
    const char* argument;
    const char* result;
    uint32_t code;
    int32_t value;         // passed and returned
    int32_t seenByCallee;  // what the argument function answers
    int64_t stored;        // the result read back at its width, extended
  };
  const Case cases[] = {
      {"ft_arg_i8", "ft_ret_i8", ZynCodeInt8, -3, 997, -3},
      {"ft_arg_u8", "ft_ret_u8", ZynCodeUInt8, 200, 1200, 200},
      {"ft_arg_i16", "ft_ret_i16", ZynCodeInt16, -30000, 70000, -30000},
      {"ft_arg_u16", "ft_ret_u16", ZynCodeUInt16, 60000, 160000, 60000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    const uint32_t size = ZynCodeWordSize(c.code);
    uint64_t narrow = 0;
    std::memcpy(&narrow, &c.value, size);
    Marked answer;
    ASSERT_EQ(Call(c.argument, {c.code}, {&narrow}, 0, ZynCodeInt32, answer.bytes), 0);
    EXPECT_EQ(answer.As<int32_t>(), c.seenByCallee);
    EXPECT_TRUE(answer.UntouchedFrom(4));

    Marked result;
    int32_t wide = c.value;
    ASSERT_EQ(Call(c.result, {ZynCodeInt32}, {&wide}, 0, c.code, result.bytes), 0);
    EXPECT_TRUE(result.UntouchedFrom(size));
    int64_t stored = 0;
    switch (c.code) {
      case ZynCodeInt8: stored = result.As<int8_t>(); break;
      case ZynCodeUInt8: stored = result.As<uint8_t>(); break;
      case ZynCodeInt16: stored = result.As<int16_t>(); break;
      default: stored = result.As<uint16_t>(); break;
    }
    EXPECT_EQ(stored, c.stored);
  }
}

TEST_F(ForeignTest, FloatsAndDoubles) {
  float x = 1.5f;
  double factor = 3.0;
  Marked single;
  ASSERT_EQ(Call("ft_scale_float", {ZynCodeFloat, ZynCodeDouble}, {&x, &factor}, 0, ZynCodeFloat,
                 single.bytes),
            0);
  EXPECT_EQ(single.As<float>(), 4.5f);
  EXPECT_TRUE(single.UntouchedFrom(4));

  float a = 0.25f, d = 0.5f;
  double b = 1.5;
  int32_t c = 4;
  double total = 0;
  ASSERT_EQ(Call("ft_mix_doubles", {ZynCodeFloat, ZynCodeDouble, ZynCodeInt32, ZynCodeFloat},
                 {&a, &b, &c, &d}, 0, ZynCodeDouble, &total),
            0);
  EXPECT_EQ(total, 6.75);

  // A long double result is a double here.
  ASSERT_EQ(Call("ft_mix_doubles", {ZynCodeFloat, ZynCodeDouble, ZynCodeInt32, ZynCodeFloat},
                 {&a, &b, &c, &d}, 0, ZynCodeLongDouble, &total),
            0);
  EXPECT_EQ(total, 6.75);

  // With widening, the callee receives the float as a double.
  float widened = 0.1f;
  int32_t n = 3;
  ASSERT_EQ(Call("ft_widened", {ZynCodeFloat, ZynCodeInt32}, {&widened, &n}, ZynCallWidenFloat,
                 ZynCodeDouble, &total),
            0);
  EXPECT_EQ(total, static_cast<double>(0.1f) * 3);
}

// Structures come back as the C ABI returns them: in registers up to 16
// bytes (integer words, or a double and an integer when the caller gives
// the member types), in memory above.
TEST_F(ForeignTest, StructureResults) {
  int32_t one = 5, two = -7;
  Marked pair;
  ASSERT_EQ(Call("ft_make_pair", {ZynCodeInt32, ZynCodeInt32}, {&one, &two}, 0, BlockOf<Pair>(),
                 pair.bytes),
            0);
  EXPECT_EQ(pair.As<Pair>().a, 5);
  EXPECT_EQ(pair.As<Pair>().b, -7);
  EXPECT_TRUE(pair.UntouchedFrom(sizeof(Pair)));

  Marked triple;
  ASSERT_EQ(Call("ft_make_triple", {ZynCodeInt32}, {&one}, 0, BlockOf<Triple>(), triple.bytes), 0);
  EXPECT_EQ(triple.As<Triple>().c, 15);
  EXPECT_TRUE(triple.UntouchedFrom(sizeof(Triple)));

  Quad quad{};
  ASSERT_EQ(Call("ft_make_quad", {ZynCodeInt32}, {&one}, 0, BlockOf<Quad>(), &quad), 0);
  EXPECT_EQ(quad.v[0], 5);
  EXPECT_EQ(quad.v[3], 8);

  Marked big;
  ASSERT_EQ(Call("ft_make_big", {ZynCodeInt32}, {&one}, 0, BlockOf<Big>(), big.bytes), 0);
  EXPECT_EQ(big.As<Big>().v[1], -5);
  EXPECT_EQ(big.As<Big>().v[2], int64_t{5} << 40);
  EXPECT_TRUE(big.UntouchedFrom(sizeof(Big)));

  // A double and an integer: described by their members, the double
  // comes back in its floating-point register.
  ffi_type* members[] = {&ffi_type_double, &ffi_type_sint64, nullptr};
  ffi_type mixedType{0, 0, FFI_TYPE_STRUCT, members};
  const uint32_t codes[] = {ZynCodeDouble, ZynCodePointer};
  auto signature = ZynForeignSignature::Prepare(codes, 2, 0, BlockOf<Mixed>(), ZynNotVariadic,
                                                nullptr, &mixedType);
  ASSERT_TRUE(signature);
  double value = 2.5;
  int64_t count = int64_t{1} << 50;
  int64_t* countAddress = &count;
  void* slots[] = {&value, &countAddress};
  Mixed mixed{};
  ASSERT_EQ(signature->Invoke(Entry("ft_make_mixed"), slots, &mixed), 0);
  EXPECT_EQ(mixed.d, 2.5);
  EXPECT_EQ(mixed.n, int64_t{1} << 50);
  // A member description of another size than the code word is refused.
  EXPECT_FALSE(ZynForeignSignature::Prepare(codes, 2, 0, BlockOf<Big>(), ZynNotVariadic, nullptr,
                                            &mixedType));
}

TEST_F(ForeignTest, StructuresByValue) {
  Pair pair{10, 3};
  int32_t difference = 0;
  ASSERT_EQ(Call("ft_pair_difference", {BlockOf<Pair>()}, {&pair}, 0, ZynCodeInt32, &difference),
            0);
  EXPECT_EQ(difference, 7);

  // A 40-byte structure between an integer and a small structure.
  Huge huge{{1, 2, 3, 4, int64_t{1} << 40}};
  int32_t bias = 100;
  double sum = 0;
  ASSERT_EQ(Call("ft_sum_huge", {ZynCodeInt32, BlockOf<Huge>(), BlockOf<Pair>()},
                 {&bias, &huge, &pair}, 0, ZynCodeDouble, &sum),
            0);
  EXPECT_EQ(sum, 100 + 10 + std::ldexp(1.0, 40) + 30);

  // A null slot passes zeros.
  ASSERT_EQ(Call("ft_pair_difference", {BlockOf<Pair>()}, {nullptr}, 0, ZynCodeInt32, &difference),
            0);
  EXPECT_EQ(difference, 0);

  // A double and an integer by value, described by their members.
  ffi_type* members[] = {&ffi_type_double, &ffi_type_sint64, nullptr};
  ffi_type mixedType{0, 0, FFI_TYPE_STRUCT, members};
  ffi_type* blockTypes[] = {&mixedType};
  const uint32_t code = BlockOf<Mixed>();
  auto signature =
      ZynForeignSignature::Prepare(&code, 1, 0, ZynCodeDouble, ZynNotVariadic, blockTypes);
  ASSERT_TRUE(signature);
  Mixed mixed{0.5, 41};
  void* slots[] = {&mixed};
  double total = 0;
  ASSERT_EQ(signature->Invoke(Entry("ft_mixed_total"), slots, &total), 0);
  EXPECT_EQ(total, 41.5);
}

// The system's VARIANT is two 64-bit words, whatever its value holds.
TEST_F(ForeignTest, VariantByValue) {
  static_assert(sizeof(VARIANT) == 16);
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_R8;
  v.dblVal = 1.75;
  double doubled = 0;
  ASSERT_EQ(Call("ft_variant_double", {BlockOf<VARIANT>()}, {&v}, 0, ZynCodeDouble, &doubled), 0);
  EXPECT_EQ(doubled, 3.5);

  int32_t n = -42;
  VARIANT made;
  VariantInit(&made);
  ASSERT_EQ(Call("ft_make_variant_long", {ZynCodeInt32}, {&n}, 0, BlockOf<VARIANT>(), &made), 0);
  EXPECT_EQ(made.vt, VT_I4);
  EXPECT_EQ(made.lVal, -42);
}

// A result forced through a hidden pointer is the native's first argument
// (after the instance of a method); without return storage the executor
// gives it a buffer of its own for the call.
TEST_F(ForeignTest, HiddenResultPointer) {
  int32_t a = 11, b = 22;
  Marked pair;
  ASSERT_EQ(Call("ft_fill_pair", {ZynCodeInt32, ZynCodeInt32}, {&a, &b}, ZynCallHiddenResult,
                 BlockOf<Pair>(), pair.bytes),
            0);
  EXPECT_EQ(pair.As<Pair>().a, 11);
  EXPECT_EQ(pair.As<Pair>().b, 22);
  EXPECT_TRUE(pair.UntouchedFrom(sizeof(Pair)));

  const uint32_t forced = BlockOf<Pair>() | ZynCodeHiddenResultBit;
  Pair other{};
  ASSERT_EQ(Call("ft_fill_pair", {ZynCodeInt32, ZynCodeInt32}, {&a, &b}, 0, forced, &other), 0);
  EXPECT_EQ(other.b, 22);
  EXPECT_EQ(Call("ft_fill_pair", {ZynCodeInt32, ZynCodeInt32}, {&a, &b}, 0, forced, nullptr), 0);

  Counter counter{6};
  Counter* self = &counter;
  int32_t scale = 10;
  Big snapshot{};
  ASSERT_EQ(Call("ft_counter_snapshot", {ZynCodePointer, ZynCodeInt32}, {&self, &scale},
                 ZynCallInstanceFirst, BlockOf<Big>() | ZynCodeHiddenResultBit, &snapshot),
            0);
  EXPECT_EQ(snapshot.v[0], 6);
  EXPECT_EQ(snapshot.v[1], 60);
  EXPECT_EQ(snapshot.v[2], 10);
}

// Slot 0 of an instance-first call holds the address of the instance
// pointer; a this-call passes it the same way.
TEST_F(ForeignTest, InstanceFirstCalls) {
  Counter counter{1};
  Counter* self = &counter;
  int32_t n = 4;
  int32_t total = 0;
  for (uint16_t flags : {ZynCallInstanceFirst, uint16_t(ZynCallInstanceFirst | ZynCallThisCall)}) {
    ASSERT_EQ(Call("ft_counter_add", {ZynCodePointer, ZynCodeInt32}, {&self, &n}, flags,
                   ZynCodeInt32, &total),
              0);
  }
  EXPECT_EQ(total, 9);
  EXPECT_EQ(counter.value, 9);
}

// A variadic native gets its values after the fixed ones as C promotes
// them: small integers as int, floats as double.
TEST_F(ForeignTest, VariadicCall) {
  char out[64] = {};
  char* text = out;
  int32_t size = sizeof out;
  const char* format = "%d|%u|%.3f|%s|%d|%.1f";
  int8_t small = -5;
  uint16_t word = 65000;
  float single = 0.125f;
  const char* word2 = "end";
  int32_t whole = 1234567;
  double dbl = 2.5;
  int32_t written = 0;
  ASSERT_EQ(Call("ft_format",
                 {ZynCodePointer, ZynCodeInt32, ZynCodePointer, ZynCodeInt8, ZynCodeUInt16,
                  ZynCodeFloat, ZynCodePointer, ZynCodeInt32, ZynCodeDouble},
                 {&text, &size, &format, &small, &word, &single, &word2, &whole, &dbl}, 0,
                 ZynCodeInt32, &written, 3),
            0);
  const std::string expected = "-5|65000|0.125|end|1234567|2.5";
  EXPECT_EQ(std::string(out), expected);
  EXPECT_EQ(written, static_cast<int32_t>(expected.size()));
}

// Every value reaches its own place however many there are: up to twelve
// integer-class and eight floating values (past the registers, on the
// stack), and beyond those; a null slot passes zeros.
TEST_F(ForeignTest, ManyArgumentsReachTheirPlaces) {
  int8_t a = -3;
  double x1 = 0.5;
  uint16_t b = 65000;
  float x2 = -0.25f;
  int32_t c = -7;
  int32_t pointed = 11;
  const int32_t* p = &pointed;
  int16_t d = -300;
  double x3 = 1.5;
  uint8_t e = 250;
  uint32_t f = 4000000000u;
  int32_t g = 13, h = -17, i = 19, j = 23, k = -29;
  float x4 = 2.75f, x6 = -3.5f;
  double x5 = 4.25, x7 = -5.125, x8 = 6.0625;
  const double expected = a * 1.0 + b * 2.0 + c * 3.0 + pointed * 4.0 + d * 5.0 + e * 6.0 +
                          f * 7.0 + g * 8.0 + h * 9.0 + i * 10.0 + j * 11.0 + k * 12.0 + x1 * 13 +
                          x2 * 14 + x3 * 15 + x4 * 16 + x5 * 17 + x6 * 18 + x7 * 19 + x8 * 20;
  const std::vector<uint32_t> codes = {
      ZynCodeInt8,   ZynCodeDouble, ZynCodeUInt16, ZynCodeFloat,  ZynCodeInt32, ZynCodePointer,
      ZynCodeInt16,  ZynCodeDouble, ZynCodeUInt8,  ZynCodeUInt32, ZynCodeInt32, ZynCodeFloat,
      ZynCodeInt32,  ZynCodeInt32,  ZynCodeDouble, ZynCodeInt32,  ZynCodeFloat, ZynCodeDouble,
      ZynCodeDouble, ZynCodeInt32};
  double total = 0;
  ASSERT_EQ(Call("ft_many", codes,
                 {&a, &x1, &b, &x2, &c, &p, &d, &x3, &e, &f, &g, &x4, &h, &i, &x5, &j, &x6, &x7,
                  &x8, &k},
                 0, ZynCodeDouble, &total),
            0);
  EXPECT_EQ(total, expected);
  ASSERT_EQ(Call("ft_many", codes,
                 {&a, &x1, &b, &x2, &c, &p, &d, &x3, &e, &f, &g, &x4, &h, &i, &x5, &j, &x6, &x7,
                  &x8, nullptr},
                 0, ZynCodeDouble, &total),
            0);
  EXPECT_EQ(total, expected - k * 12.0);

  std::vector<int32_t> words = {1, -2, 3, -4, 5, -6, 7, -8, 9, -10, 11, -12};
  int16_t last = -13;
  std::vector<void*> slots;
  for (int32_t& word : words) slots.push_back(&word);
  slots.push_back(&last);
  std::vector<uint32_t> wordCodes(12, ZynCodeInt32);
  wordCodes.push_back(ZynCodeInt16);
  Marked sum;
  ASSERT_EQ(Call("ft_thirteen", wordCodes, slots, 0, ZynCodeInt32, sum.bytes), 0);
  EXPECT_EQ(sum.As<int32_t>(), 1 - 2 * 2 + 3 * 3 - 4 * 4 + 5 * 5 - 6 * 6 + 7 * 7 - 8 * 8 + 9 * 9 -
                                   10 * 10 + 11 * 11 - 12 * 12 - 13 * 13);
  EXPECT_TRUE(sum.UntouchedFrom(4));

  double y[8] = {0.5, 1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5};
  float y9 = 0.25f;
  Marked nine;
  ASSERT_EQ(Call("ft_nine", {ZynCodeDouble, ZynCodeDouble, ZynCodeDouble, ZynCodeDouble,
                             ZynCodeDouble, ZynCodeDouble, ZynCodeDouble, ZynCodeDouble, ZynCodeFloat},
                 {&y[0], &y[1], &y[2], &y[3], &y[4], &y[5], &y[6], &y[7], &y9}, 0, ZynCodeFloat,
                 nine.bytes),
            0);
  EXPECT_EQ(nine.As<float>(), 0.5f + 3.0f + 7.5f + 14.0f + 22.5f + 33.0f + 45.5f + 60.0f + 2.25f);
  EXPECT_TRUE(nine.UntouchedFrom(4));
}

// A variadic native declared with fixed arguments still finds its
// floating values: the caller tells how many vector registers it filled.
TEST_F(ForeignTest, AVariadicNativeCalledAsFixedReadsItsDoubles) {
  char out[32] = {};
  char* text = out;
  int32_t size = sizeof out;
  const char* format = "%.2f|%d";
  double value = 1.25;
  int32_t whole = 42;
  int32_t written = 0;
  ASSERT_EQ(Call("ft_format", {ZynCodePointer, ZynCodeInt32, ZynCodePointer, ZynCodeDouble, ZynCodeInt32},
                 {&text, &size, &format, &value, &whole}, 0, ZynCodeInt32, &written),
            0);
  EXPECT_EQ(std::string(out), "1.25|42");
  EXPECT_EQ(written, 7);
}

// Pointers travel and come back whole, all 64 bits; an address word passes
// the slot pointer itself.
TEST_F(ForeignTest, PointersAreWhole) {
  void* high = reinterpret_cast<void*>(uintptr_t{0x123456789ABCDEF0});
  Marked echoed;
  ASSERT_EQ(Call("ft_pointer_echo", {ZynCodePointer}, {&high}, 0, ZynCodePointer, echoed.bytes), 0);
  EXPECT_EQ(echoed.As<void*>(), high);

  Marked made;
  ASSERT_EQ(Call("ft_high_pointer", {}, {}, 0, ZynCodeFunctionPointer, made.bytes), 0);
  EXPECT_EQ(made.As<uintptr_t>(), uintptr_t{0xFEDCBA9876543210});

  int32_t value = 0;
  Marked address;
  ASSERT_EQ(Call("ft_pointer_echo", {ZynCodeAddress}, {&value}, 0, ZynCodeAddress, address.bytes),
            0);
  EXPECT_EQ(address.As<void*>(), &value);
}

}  // namespace

// A native of our own: it raises at its boundary and keeps the number.
extern "C" int32_t ZynTestRaisingNative(int32_t number) {
  ZuSetNativeCallError(ZuCatchRunTimeError([number] {
    if (number != 0) throw ZuRunTimeErrorThrow{number};
  }));
  return number * 2;
}

namespace {

// The executor clears the native error slot before each call and answers
// what the native left in it; the result is stored all the same.
TEST(ForeignCall, ReportsTheErrorANativeKept) {
  const uint32_t code = ZynCodeInt32;
  int32_t number = 52;
  void* slots[] = {&number};
  int32_t result = 0;
  void* entry = reinterpret_cast<void*>(&ZynTestRaisingNative);
  EXPECT_EQ(ZynInvokeForeign(entry, &code, slots, 1, 0, ZynCodeInt32, &result), 52);
  EXPECT_EQ(result, 104);
  EXPECT_EQ(ZuTakeNativeCallError(), 0);

  ZuSetNativeCallError(7);  // left over from before: not this call's
  number = 0;
  EXPECT_EQ(ZynInvokeForeign(entry, &code, slots, 1, 0, ZynCodeInt32, &result), 0);
}

// A native that fails in each way a native of ours can: a run-time error,
// an allocation, anything else thrown.
void ThrowingNative(int32_t kind, double check) {
  if (check != 2.5) throw ZuRunTimeErrorThrow{5};  // the arguments arrived intact
  switch (kind) {
    case 1: throw ZuRunTimeErrorThrow{52};
    case 2: throw std::bad_alloc();
    case 3: throw ZuEndOfCall{1561};
    default: break;
  }
}

// Called through its boundary entry, nothing it throws crosses the libffi
// frame: each failure is the number the executor answers after the call.
TEST(ForeignCall, ABoundaryEntryKeepsWhatItsNativeThrew) {
  const uint32_t codes[] = {ZynCodeInt32, ZynCodeDouble};
  void* entry = reinterpret_cast<void*>(&ZuNativeBoundary<&ThrowingNative>::Entry);
  const struct {
    int32_t kind;
    int32_t reported;
  } cases[] = {{0, 0}, {1, 52}, {2, kInsufficientMemory}, {3, kInternalError}};
  for (const auto& c : cases) {
    int32_t kind = c.kind;
    double check = 2.5;
    void* slots[] = {&kind, &check};
    EXPECT_EQ(ZynInvokeForeign(entry, codes, slots, 2, 0, ZynCodeVoid, nullptr), c.reported)
        << c.kind;
  }
}

TEST(ForeignCall, CodeWordsWithoutACSignatureMakeNoCall) {
  const uint32_t empty = ZynBlockCodeWord(0, 4);
  void* slots[] = {nullptr};
  void* entry = reinterpret_cast<void*>(&ZynTestRaisingNative);
  EXPECT_EQ(ZynInvokeForeign(entry, &empty, slots, 1, 0, ZynCodeInt32, nullptr), kInternalError);
  const uint32_t code = ZynCodeInt32;
  EXPECT_EQ(ZynInvokeForeign(entry, &code, slots, 1, ZynCallGenericDispatcher, ZynCodeInt32, nullptr),
            kInternalError);
}

}  // namespace
