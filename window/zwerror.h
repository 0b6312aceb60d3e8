#pragma once
#include <cstdint>

#include "foundation/zuerrorinfo.h"

// The window layer's error object: a code, an empty text, kind 100. The
// application hands it to its error handler (ZwApplication::ReportError).
class ZwError : public ZuErrorInfo {
public:
  explicit ZwError(int32_t code) : ZuErrorInfo(code) {}
  int32_t Kind() const override { return 100; }
};
