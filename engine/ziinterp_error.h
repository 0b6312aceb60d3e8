#pragma once
#include <cstdint>

#include "foundation/zuerrorinfo.h"
#include "symbols/zilocation.h"

// An error of the interpreter layer: its number (the code), where it arose,
// and its own message text or none (the text of the number then serves).

class ZiError : public ZuErrorInfo {
public:
  // Takes over the ZuMalloc text (NULL: none).
  ZiError(int32_t number, ZiDecl* module, int32_t line, int32_t column, int32_t length,
          char* message);
  // Frees the message.
  ~ZiError() override;
  ZiError(const ZiError&) = delete;
  ZiError& operator=(const ZiError&) = delete;

  static ZuClassDescriptor* ClassDescriptor();
  ZuClassDescriptor* GetClassDescriptor() const override;

  // 101 for every interpreter error.
  int32_t Kind() const override { return 101; }
  // The message when the error has one, else the text of the number
  // without its argument placeholders.
  void Text(ZuString* out) const override;

  // Clears the error: code 0, no module, line, column, length or message,
  // and the source object.
  void Reset(ZuObject* source);
  // Takes over the ZuMalloc text, freeing the previous one.
  void SetMessage(char* message);

  ZiLocation& Location() { return location_; }
  const ZiLocation& Location() const { return location_; }
  // The thread whose run produced the error when no module is known, else NULL.
  ZuObject* Source() const { return source_; }
  void SetSource(ZuObject* source) { source_ = source; }
  const char* Message() const { return message_; }
  int32_t Length() const { return length_; }
  void SetLength(int32_t length) { length_ = length; }

private:
  ZiLocation location_;
  ZuObject* source_ = nullptr;
  char* message_;
  int32_t length_;
};
