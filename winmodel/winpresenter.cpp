/*
 * Keeps one process-wide presenter pointer, where NULL stands for a console presenter that is
 * built on first use and never destroyed.
 */
#include "winmodel/winpresenter.h"

#include <cstdio>

#include "winmodel/winpresenter_console.h"

namespace wm {
namespace {

DialogPresenter& StandardConsole() {
  static auto* console = new ConsoleDialogPresenter(stdin, stdout);
  return *console;
}

DialogPresenter* g_presenter = nullptr;  // NULL: the standard console

}  // namespace

DialogPresenter* SetDialogPresenter(DialogPresenter* presenter) {
  // Read before the pointer changes; NULL resolves to the console presenter, so the answer is
  // never NULL.
  DialogPresenter* previous = &CurrentDialogPresenter();
  g_presenter = presenter;
  return previous;
}

DialogPresenter& CurrentDialogPresenter() {
  return g_presenter != nullptr ? *g_presenter : StandardConsole();
}

}  // namespace wm
