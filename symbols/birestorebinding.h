#pragma once

// The flag that marks the binding of restored symbols: while an image's
// classes and variables are bound, the declaring operations take the
// members the image already holds instead of making new ones.

bool BindingRestoredSymbols();

// Sets the flag for the length of a scope and puts the previous value back.
class RestoredSymbolBinding {
public:
  RestoredSymbolBinding();
  ~RestoredSymbolBinding();
  RestoredSymbolBinding(const RestoredSymbolBinding&) = delete;
  RestoredSymbolBinding& operator=(const RestoredSymbolBinding&) = delete;

private:
  bool previous_;
};
