#include "symbols/biimage_internal.h"
#include "symbols/biimage_reader.h"
#include "symbols/biverify.h"

// Every code block the read restored passes the load-time check before the
// module is handed out, whatever record holds it: a procedure, an
// initializer or a code block, of the module or among the globals.
void ImageReader::VerifyCode() const {
  const ValueExtents extents;
  for (const BiSymbol* symbol : made_) {
    if (symbol->kind != kSymbolProcedure && symbol->kind != kSymbolCodeBlock) continue;
    CodeCheckFailure failure{-1, nullptr};
    if (!VerifyProcedureCode(symbol, extents, &failure))
      ImageReadFail("the code of %s fails the load check at word %d: %s",
                    PrintableText(symbol->name), failure.index, failure.problem);
  }
}
