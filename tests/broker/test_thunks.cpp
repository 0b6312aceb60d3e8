#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "broker/zyncodeword.h"
#include "broker/zynthunk.h"
#include "foundation/zunativecallerror.h"
#include "tests/broker/foreign_fixture.h"

namespace {

struct Big { int64_t v[3]; };

// A thunk test holds the facility for its run; releasing it frees every
// thunk left (the leak checker of the sanitizer build sees any that stay).
class ThunkTest : public ForeignTest {
protected:
  void SetUp() override { ZynThunkFacilityAcquire(); }
  void TearDown() override { ZynThunkFacilityRelease(); }

  static void* Thunk(std::vector<uint32_t> codes, uint16_t flags, uint32_t returnCode,
                     ZynThunkHandler handler, void* user) {
    return ZynMakeThunk(ZynForeignSignature::Prepare(codes.data(),
                                                     static_cast<uint32_t>(codes.size()), flags,
                                                     returnCode),
                        handler, user);
  }

  // Calls a native of the test library that takes the thunk first.
  template <class R, class... A>
  static R CallWith(const char* name, void* thunk, A... arguments) {
    using Native = R (*)(void*, A...);
    return reinterpret_cast<Native>(Entry(name))(thunk, arguments...);
  }
};

struct Seen {
  int32_t i = 0;
  double d = 0;
  void* p = nullptr;
  int8_t small = 0;
};

// Reads (Integer, Double, pointer, 8-bit) in one go and answers a double.
void MixedHandler(void* user, ZynArgCursor& cursor) {
  const uint32_t codes[] = {ZynCodeInt32, ZynCodeDouble, ZynCodePointer, ZynCodeInt8};
  void* at[4];
  cursor.NextMany(codes, at, 4);
  Seen& seen = *static_cast<Seen*>(user);
  std::memcpy(&seen.i, at[0], 4);
  std::memcpy(&seen.d, at[1], 8);
  std::memcpy(&seen.p, at[2], 8);
  std::memcpy(&seen.small, at[3], 1);
  EXPECT_EQ(cursor.Next(ZynCodeInt32), nullptr);  // nothing beyond the signature
  const double result = seen.i * seen.d + seen.small;
  std::memcpy(cursor.ResultSlot(ZynCodeDouble), &result, sizeof result);
}

TEST_F(ThunkTest, CalledFromCWithMixedArguments) {
  Seen seen;
  void* thunk = Thunk({ZynCodeInt32, ZynCodeDouble, ZynCodePointer, ZynCodeInt8}, 0, ZynCodeDouble,
                      MixedHandler, &seen);
  ASSERT_NE(thunk, nullptr);
  int marker = 0;
  EXPECT_EQ(CallWith<double>("ft_call_mixed", thunk, static_cast<void*>(&marker)),
            7 * 2.5 - 3 + 0.5);
  EXPECT_EQ(seen.i, 7);
  EXPECT_EQ(seen.p, &marker);
  EXPECT_EQ(seen.small, -3);
  ZynFreeThunk(thunk);
}

// An 8-bit result stored at its width reaches C extended by its sign.
void NegatingHandler(void*, ZynArgCursor& cursor) {
  int16_t x;
  std::memcpy(&x, cursor.Next(ZynCodeInt16), 2);
  const int8_t result = static_cast<int8_t>(x);
  std::memcpy(cursor.ResultSlot(ZynCodeInt8), &result, 1);
}

TEST_F(ThunkTest, SmallResultsAreExtended) {
  void* thunk = Thunk({ZynCodeInt16}, 0, ZynCodeInt8, NegatingHandler, nullptr);
  ASSERT_NE(thunk, nullptr);
  EXPECT_EQ(CallWith<int32_t>("ft_call_small", thunk, int16_t{-300}), static_cast<int8_t>(-300));
  EXPECT_EQ(CallWith<int32_t>("ft_call_small", thunk, int16_t{-2}), -2);
}

// The instance comes first; a widened float arrives as a float; Reset goes
// back to the start.
void MethodHandler(void*, ZynArgCursor& cursor) {
  void* self;
  std::memcpy(&self, cursor.Next(ZynCodePointer), sizeof self);
  float f;
  std::memcpy(&f, cursor.Next(ZynCodeFloat), sizeof f);
  cursor.Reset();
  void* again;
  std::memcpy(&again, cursor.Next(ZynCodePointer), sizeof again);
  const double result = (again == self ? *static_cast<double*>(self) : -1) + f;
  std::memcpy(cursor.ResultSlot(ZynCodeDouble), &result, sizeof result);
}

TEST_F(ThunkTest, InstanceFirstWithAWidenedFloat) {
  void* thunk = Thunk({ZynCodePointer, ZynCodeFloat}, ZynCallInstanceFirst | ZynCallWidenFloat,
                      ZynCodeDouble, MethodHandler, nullptr);
  ASSERT_NE(thunk, nullptr);
  double self = 40;
  EXPECT_EQ(CallWith<double>("ft_call_method", thunk, static_cast<void*>(&self)), 41.25);
}

// A structure result too large for registers goes where the caller asked.
void BigHandler(void*, ZynArgCursor& cursor) {
  int32_t a;
  std::memcpy(&a, cursor.Next(ZynCodeInt32), 4);
  const uint32_t code = ZynBlockCodeWord(sizeof(Big), alignof(Big));
  const Big big{{a, a * 10, int64_t{1} << 40}};
  std::memcpy(cursor.ResultSlot(code), &big, sizeof big);
}

TEST_F(ThunkTest, StructureResultInMemory) {
  void* thunk = Thunk({ZynCodeInt32}, 0, ZynBlockCodeWord(sizeof(Big), alignof(Big)), BigHandler,
                      nullptr);
  ASSERT_NE(thunk, nullptr);
  EXPECT_EQ(CallWith<int64_t>("ft_call_big", thunk, int32_t{3}), 3 + 30 + (int64_t{1} << 40));
}

// A run-time error of the handler stops at the thunk and is kept for the
// caller of the native that called back.
void RaisingHandler(void*, ZynArgCursor&) { throw ZuRunTimeErrorThrow{13}; }

TEST_F(ThunkTest, AnErrorOfTheHandlerIsKept) {
  void* thunk = Thunk({ZynCodeInt16}, 0, ZynCodeInt8, RaisingHandler, nullptr);
  ASSERT_NE(thunk, nullptr);
  const uint32_t codes[] = {ZynCodeFunctionPointer, ZynCodeInt16};
  int16_t x = 1;
  void* slots[] = {&thunk, &x};
  int32_t result = -1;
  EXPECT_EQ(ZynInvokeForeign(Entry("ft_call_small"), codes, slots, 2, 0, ZynCodeInt32, &result),
            13);
  EXPECT_EQ(result, 0);
}

TEST(ThunkFacility, MakesThunksOnlyWhileItHasUsers) {
  auto make = [] {
    const uint32_t code = ZynCodeInt16;
    return ZynMakeThunk(ZynForeignSignature::Prepare(&code, 1, 0, ZynCodeInt8), NegatingHandler,
                        nullptr);
  };
  EXPECT_EQ(make(), nullptr);
  ZynThunkFacilityAcquire();
  ZynThunkFacilityAcquire();
  void* kept = make();
  ASSERT_NE(kept, nullptr);
  ZynThunkFacilityRelease();  // one user remains: the thunk still answers
  auto call = reinterpret_cast<int8_t (*)(int16_t)>(kept);
  EXPECT_EQ(call(-7), -7);
  ZynFreeThunk(nullptr);  // not a thunk: nothing happens
  ZynThunkFacilityRelease();
  EXPECT_EQ(make(), nullptr);
}

}  // namespace
