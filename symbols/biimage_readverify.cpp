#include "symbols/biimage_internal.h"
#include "symbols/biimage_reader.h"
#include "symbols/biverify.h"

// Every code block the read restored passes the load-time check before the
// module is handed out, whatever record holds it: a procedure, an
// initializer or a code block, of the module or among the globals. The
// modules of one program are checked once all are read, since a module's
// code may call a procedure or use a variable of a later one.
void ImageReader::VerifyCode(std::vector<const BiSymbol*>* unchecked) const {
  std::vector<const BiSymbol*> code;
  for (const BiSymbol* symbol : made_) {
    if (symbol->kind == kSymbolProcedure || symbol->kind == kSymbolCodeBlock)
      code.push_back(symbol);
  }
  if (unchecked) {
    unchecked->insert(unchecked->end(), code.begin(), code.end());
    return;
  }
  const std::string failure = FirstLoadCheckFailure(code);
  if (!failure.empty()) ImageReadFail("%s", failure.c_str());
}

std::string FirstLoadCheckFailure(const std::vector<const BiSymbol*>& code) {
  const ValueExtents extents;
  for (const BiSymbol* symbol : code) {
    CodeCheckFailure failure{-1, nullptr};
    if (!VerifyProcedureCode(symbol, extents, &failure))
      return std::string("the code of ") + PrintableText(symbol->name) +
             " fails the load check at word " + std::to_string(failure.index) + ": " +
             failure.problem;
  }
  return {};
}
