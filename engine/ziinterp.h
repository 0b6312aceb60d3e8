#pragma once
#include <cstdint>
#include <string>

#include "engine/zihosthooks.h"
#include "engine/ziinterp_options.h"
#include "foundation/zuobject.h"
#include "foundation/zuptrarray.h"
#include "foundation/zurefobject.h"
#include "foundation/zustring.h"

// The one interpreter of a process: it starts the BASIC engine and owns the
// loaded programs and the interpreter-wide option texts, which every module
// created afterwards receives first.

class ZbiSearchList;
class ZiProgramDecl;

// A program image as a host hands it over: the program name (empty: the
// stored one), the class-library object, and the image buffers (ZuLBuffer
// pointers; the record's array is released, the buffers stay the caller's).
struct ZiProgramImage {
  ZuString name;
  ZuRefObject* classLibrary;
  ZuPtrArray images;
};

class ZiInterp : public ZuObject {
public:
  // The first interpreter starts the engine (a failure is a fatal report)
  // and becomes the instance; from then on End does not end the process.
  // A second one while the first lives is refused: it reports so, starts
  // nothing and stays empty, and the first one's programs are untouched.
  ZiInterp();
  // Deletes every program; the engine stays up.
  ~ZiInterp() override;
  ZiInterp(const ZiInterp&) = delete;
  ZiInterp& operator=(const ZiInterp&) = delete;

  static ZuClassDescriptor* ClassDescriptor();
  ZuClassDescriptor* GetClassDescriptor() const override;

  // The interpreter of the process, or NULL.
  static ZiInterp* Instance();
  // False for a refused second interpreter, which answers every request
  // with NULL or -1.
  bool IsActive() const { return Instance() == this; }

  // The first program of that name (case ignored); with create, a new one
  // when there is none. NULL otherwise.
  ZiProgramDecl* FindProgram(const ZuString& name, ZuRefObject* classLibrary, bool create);
  // A program rebuilt from its image. NULL when a program of that name
  // exists, the image counts do not match the buffers, or a module cannot
  // be read (then nothing of the program is left); *failure (when given)
  // then says why.
  ZiProgramDecl* CreateProgram(const ZiProgramImage& image, std::string* failure = nullptr);
  // Deletes the program: 0, or -1 when it is not one of the interpreter's.
  int32_t RemoveProgram(ZiProgramDecl* program);

  // The registry search list of the compiler's lookups, made empty on
  // first use; deleted with the interpreter.
  ZbiSearchList* SearchList();

  const ZuPtrArray& Programs() const { return programs_; }
  ZiOptions& Options() { return options_; }
  ZiHostHooks& HostHooks() { return hooks_; }

private:
  ZiProgramDecl* AddProgram(const ZuString& name, ZuRefObject* classLibrary);

  ZuPtrArray programs_;
  ZiOptions options_;
  ZiHostHooks hooks_;
  ZbiSearchList* searchList_ = nullptr;
};
