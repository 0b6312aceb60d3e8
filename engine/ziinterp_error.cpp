/*
 * Carries one interpreter error and produces its text on demand: a message of its own wins, and
 * without one the text is built from the code at each call. The message buffer belongs to this
 * object until it is replaced or the object is destroyed.
 */
#include "engine/ziinterp_error.h"

#include "engine/zwbi_run.h"
#include "foundation/zualloc.h"
#include "foundation/zuclass.h"

ZiError::ZiError(int32_t number, ZiDecl* module, int32_t line, int32_t column, int32_t length,
                 char* message)
    : ZuErrorInfo(number), location_(module, line, column), message_(message), length_(length) {}

ZiError::~ZiError() { ZuFree(message_); }

ZuClassDescriptor* ZiError::ClassDescriptor() {
  static constinit std::atomic<ZuClassDescriptor*> descriptor{nullptr};
  return ZuEnsureClassDescriptor(descriptor, "ZiError", &ZuErrorInfo::ClassDescriptor);
}

ZuClassDescriptor* ZiError::GetClassDescriptor() const { return ClassDescriptor(); }

void ZiError::Text(ZuString* out) const {
  if (message_ != nullptr) {
    out->AssignCStr(message_);
    return;
  }
  // The buffer from ErrorNumberText is this method's to free, once its text has been assigned to
  // out.
  char* text = ErrorNumberText(Code());
  out->AssignCStr(text);
  ZuFree(text);
}

void ZiError::Reset(ZuObject* source) {
  SetCode(0);
  location_.Set(nullptr, 0, 0);
  length_ = 0;
  SetMessage(nullptr);
  source_ = source;
}

// The argument must not be the buffer already held, because that one is freed first.
void ZiError::SetMessage(char* message) {
  ZuFree(message_);
  message_ = message;
}
