#pragma once

// The broker's registry of the types that adapters publish. It holds
// nothing yet: the type model fills it.
class ZynTypeRegistry {};
