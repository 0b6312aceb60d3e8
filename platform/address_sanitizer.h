#pragma once
// TQ5_ADDRESS_SANITIZED is 1 in a build with AddressSanitizer (g++ or
// clang), whose shadow memory needs more address space than any limit a
// worker or a test sets, and whose runs cost many times more;
// kAddressSanitized says the same to code that tests it as a value.
#if defined(__SANITIZE_ADDRESS__)
#define TQ5_ADDRESS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TQ5_ADDRESS_SANITIZED 1
#endif
#endif

#ifdef TQ5_ADDRESS_SANITIZED
inline constexpr bool kAddressSanitized = true;
#else
inline constexpr bool kAddressSanitized = false;
#endif
