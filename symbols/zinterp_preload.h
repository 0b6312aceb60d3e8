#pragma once

// The preload flag: set while a module's pre-scanned declarations are
// compiled, before its full compile.

bool PreloadPassActive();

// Sets the flag for the length of a scope and puts the previous value back.
class PreloadPass {
public:
  PreloadPass();
  ~PreloadPass();
  PreloadPass(const PreloadPass&) = delete;
  PreloadPass& operator=(const PreloadPass&) = delete;

private:
  bool previous_;
};
