#pragma once
#include <cstdint>
#include <span>

#include "winmodel/wintypes.h"

namespace wm {

// The dialog templates of the program's resources, as static tables.
// Positions and sizes are pixels.

struct DialogControl {
  int32_t id;
  LPCSTR className;  // "STATIC", "EDIT" or "BUTTON"
  LPCSTR text;
  RECT rect;            // in the dialog's client area
  size_t textLimit;     // bytes an edit line takes; 0 for other controls
};

struct DialogTemplate {
  uint16_t id;
  LPCSTR caption;
  int32_t width, height;
  std::span<const DialogControl> controls;
  int32_t defaultId;  // the default push button
};

// The input dialog: the prompt (static text 1002), the edit line (1001)
// and the push buttons OK (1, the default), Cancel (2) and Help (1000).
inline constexpr uint16_t InputDialogTemplateId = 101;
inline constexpr int32_t InputDialogEditId = 1001;
inline constexpr int32_t InputDialogPromptId = 1002;
inline constexpr int32_t InputDialogHelpId = 1000;

// The template of that resource name (a number made with MakeIntResource);
// NULL when there is none.
const DialogTemplate* FindDialogTemplate(LPCSTR name);

}  // namespace wm
