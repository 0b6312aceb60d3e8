/*
 * Holds the details of a failed call, owning its description outright and sharing its cause by use
 * reference.
 */
#include "broker/zynexception.h"

#include <new>

#include "broker/zynbase.h"

ZynException* ZynException::Create(uint16_t code, int32_t argument, int32_t flag,
                                   uint32_t completion) {
  return new (std::nothrow) ZynException(code, argument, flag, completion);
}

ZynException::~ZynException() {
  delete description_;
  ZynRelease(cause_);
}

uint16_t ZynException::Query(int32_t* flag, uint32_t* completion, int32_t* argument) {
  if (flag) *flag = flag_;
  if (completion) *completion = completion_;
  if (argument) *argument = argument_;
  return code_;
}

ZynBase* ZynException::Cause() {
  if (cause_) cause_->AddRef();
  return cause_;
}

void ZynException::SetDescription(ZynDescription* description) {
  // Setting the same description again must not delete it, or the member would dangle.
  if (description == description_) return;
  delete description_;
  description_ = description;
}

void ZynException::SetCause(ZynBase* cause) {
  // Counted before the old cause is released, so setting the same cause again cannot drop its last
  // reference.
  if (cause) cause->AddRef();
  ZynRelease(cause_);
  cause_ = cause;
}
