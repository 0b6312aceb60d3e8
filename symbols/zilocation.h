#pragma once
#include <cstdint>

#include "foundation/zuobject.h"

class ZiDecl;

// A source position that a host shows: the module declaration (not owned),
// the line and the column. Declarations, errors and threads embed one.
class ZiLocation : public ZuObject {
public:
  ZiLocation() = default;
  ZiLocation(ZiDecl* module, int32_t line, int32_t column)
      : module_(module), line_(line), column_(column) {}

  // "ZiLocation", parent "ZuObject".
  static ZuClassDescriptor* ClassDescriptor();
  ZuClassDescriptor* GetClassDescriptor() const override;

  ZiDecl* Module() const { return module_; }
  int32_t Line() const { return line_; }
  int32_t Column() const { return column_; }
  void Set(ZiDecl* module, int32_t line, int32_t column) {
    module_ = module;
    line_ = line;
    column_ = column;
  }

private:
  ZiDecl* module_ = nullptr;
  int32_t line_ = 0;
  int32_t column_ = 0;
};
