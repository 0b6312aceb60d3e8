#pragma once

class ZynClass;

// The object a method is called on: an instance and the class it is an
// instance of.
struct ZynBoundInstance {
  ZynClass* boundClass = nullptr;
  void* instance = nullptr;
};
