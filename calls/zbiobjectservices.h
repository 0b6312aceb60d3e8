#pragma once

// Fills the object references' services (symbols/biobjectref.h) that
// reach the object broker: the exposure of registry instances, their
// class objects, the release of a connection (a ZynObjectBinding made with
// new, which the reference owns) and of an event-sink array, the notice to
// a registry class's extension that an instance was let go; and registers
// built-in slot 126 (ZbiBindEvents).
void ZbiInstallObjectServices();
