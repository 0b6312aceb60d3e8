// Qualified names: where an object lies from the top of the broker.
#include "broker/zynbase.h"
#include "broker/zynpath.h"

namespace {

std::u16string EscapedName(const ZuAtom* name) {
  std::u16string text = name && name->WideText() ? name->WideText() : u"";
  ZynEscapeName(text);
  return text;
}

}  // namespace

// Works recursively: the parent's finished name comes first, then a separator chosen by whether
// the parent is an adapter, then this object's own name. Only the last part is escaped here,
// because the parent's text must not be escaped a second time.
ZuAtom* ZynBase::QualifiedName() {
  std::u16string text;
  if (parent_) {
    const ZuAtom* above = parent_->QualifiedName();
    if (above && above->WideText()) text = above->WideText();
    text.push_back(parent_->IsAdapter() ? ZynSeparatorAdapter : ZynSeparatorMember);
  } else {
    text.push_back(ZynSeparatorAdapter);
  }
  text += EscapedName(name_);
  return ZuInternW(text.c_str());
}

ZuAtom* ZynToplevel::QualifiedName() {
  // While the cached atom is set it is returned as it is, so a later change of name or parent does
  // not show.
  if (qualifiedName_) return qualifiedName_;
  ZuWString external = ExternalName();
  if (external.IsEmpty()) {
    qualifiedName_ = ZynBase::QualifiedName();
    return qualifiedName_;
  }
  std::u16string text(1, ZynSeparatorAdapter);
  if (ZynBase* root = RootAdapter(); root && root->Name() && root->Name()->WideText())
    text += root->Name()->WideText();
  text.push_back(ZynSeparatorExternal);
  std::u16string escaped = external.Text();
  ZynEscapeName(escaped);
  text += escaped;
  qualifiedName_ = ZuInternW(text.c_str());
  return qualifiedName_;
}
