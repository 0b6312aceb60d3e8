/*
 * Holds the dialog templates as constant tables and finds one by its number; callers may keep the
 * pointer, as the tables are static.
 */
#include "winmodel/windialog_template.h"

#include <cstdint>

namespace wm {
namespace {

constexpr DialogControl kInputControls[] = {
    {InputDialogPromptId, "STATIC", "", {10, 10, 290, 70}, 0},
    {InputDialogEditId, "EDIT", "", {10, 80, 290, 104}, 254},
    {IDOK, "BUTTON", "OK", {25, 150, 95, 176}, 0},
    {IDCANCEL, "BUTTON", "Cancel", {115, 150, 185, 176}, 0},
    {InputDialogHelpId, "BUTTON", "Help", {205, 150, 275, 176}, 0},
};

constexpr DialogTemplate kTemplates[] = {
    {InputDialogTemplateId, "", 300, 200, kInputControls, IDOK},
};

}  // namespace

const DialogTemplate* FindDialogTemplate(LPCSTR name) {
  // The pointer is never followed: its value is itself the number, 101 for the input dialog.
  uintptr_t id = reinterpret_cast<uintptr_t>(name);
  for (const DialogTemplate& dialogTemplate : kTemplates) {
    if (dialogTemplate.id == id) return &dialogTemplate;
  }
  return nullptr;
}

}  // namespace wm
