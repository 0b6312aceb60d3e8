#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

// The handle the narrow and wide strings are built on: one pointer to a
// reference-counted text block, or NULL for the empty text. Copies share the
// block; every writer first gives its handle a block of its own (copy on
// write). Handle is the string class built on it and TextBlock its block
// record; lengths count the text's units (bytes, or UTF-16 units). The
// members are instantiated once per string kind, in that kind's own unit.
template <class Handle, class TextBlock>
class ZuTextHandle {
public:
  using Unit = std::remove_extent_t<decltype(TextBlock::text)>;

  ZuTextHandle() = default;
  ZuTextHandle(const ZuTextHandle& other);
  ZuTextHandle& operator=(const ZuTextHandle& other);
  ~ZuTextHandle();

  const Unit* Text() const { return block_ ? block_->text : kEmptyText; }
  int32_t Length() const { return block_ ? block_->length : 0; }
  bool IsEmpty() const { return Length() == 0; }
  TextBlock* Block() const { return block_; }

  Handle Concat(const Handle& other) const;
  void Assign(const Handle& other);
  void Append(const Handle& other);
  // Gives the handle a block of its own, with room for at least length units.
  void MakeUnique(int32_t length);
  // Makes the block unique with room for length units; 0 frees the block.
  void Reserve(int32_t length);

protected:
  // This text followed by length units of text; this handle when length is 0.
  Handle ConcatUnits(const Unit* text, size_t length) const;
  // Replaces the text by a NUL-terminated text (NULL: the empty text).
  void AssignUnits(const Unit* text);
  // The text may point into this handle's own text in the next two.
  void ReplaceUnits(const Unit* text, size_t length);
  void AppendUnits(const Unit* text, size_t length);
  // Cuts the text to at most length units.
  void TruncateUnits(int32_t length);

  TextBlock* block_ = nullptr;

private:
  // Shares the block (or NULL) in place of this handle's own.
  void Share(TextBlock* block);
  // Offset in units of a pointer into this handle's text (NUL included), or -1.
  ptrdiff_t OffsetInText(const Unit* text) const;

  static constexpr Unit kEmptyText[1] = {};
};
