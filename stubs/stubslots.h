/* The slots of the two procedure stub templates, which the templates define
   and the patcher finds: KAVROMIN for stored procedures, ZELTRODA for
   user-defined functions. Each template has nine entry slots; a slot is an
   exported entry whose name is a 63-character placeholder, a writable
   1024-byte block, a program word and a debug flag (KAVROMIN) or a call
   counter (ZELTRODA). The same sources make the stub objects "sptarget.o"
   and "zeltroda.o": one slot each. Read by C (the templates) and C++ (the
   patcher). */
#ifndef TQ5_STUBS_STUBSLOTS_H
#define TQ5_STUBS_STUBSLOTS_H

/* One library holds every entry of a build, at most this many. */
#define STUB_SLOT_COUNT 9
/* The slots a template is compiled with: nine in a template library, one
   (slot 1) in a stub object, of which the linker path links one copy per
   entry. */
#ifndef STUB_TEMPLATE_SLOTS
#define STUB_TEMPLATE_SLOTS STUB_SLOT_COUNT
#endif
/* A block: at most 1023 characters and their NUL. */
#define STUB_BLOCK_SIZE 1024
/* An entry name: at most 63 characters and their NUL. */
#define STUB_ENTRY_NAME_SIZE 64

/* Slot k's entry name: "sub" (KAVROMIN) or "add" (ZELTRODA), the digit k,
   then these 59 digits. */
#define STUB_NAME_DIGITS 23456789012345678901234567890123456789012345678901234567890
#define STUB_PASTE_(a, b, c) a##b##c
#define STUB_PASTE(a, b, c) STUB_PASTE_(a, b, c)
#define STUB_TEXT_(x) #x
#define STUB_TEXT(x) STUB_TEXT_(x)
#define KAVROMIN_ENTRY(k) STUB_PASTE(sub, k, STUB_NAME_DIGITS)
#define ZELTRODA_ENTRY(k) STUB_PASTE(add, k, STUB_NAME_DIGITS)
#define KAVROMIN_NAME_PREFIX "sub"
#define ZELTRODA_NAME_PREFIX "add"

/* Slot k's block as the template holds it: this text, then NULs to 1024
   bytes. */
#define STUB_BLOCK_PLACEHOLDER_PREFIX "#123123 block "
#define STUB_BLOCK_PLACEHOLDER(k) STUB_BLOCK_PLACEHOLDER_PREFIX #k
/* The initial values of a template's slots: each slot's block placeholder,
   no program, and the field after it (the debug flag or the call counter)
   at the value given. */
#define STUB_SLOT_INIT(k, last) {STUB_BLOCK_PLACEHOLDER(k), nullptr, last}
#if STUB_TEMPLATE_SLOTS > 1
#define STUB_SLOT_INITS(last)                                                                  \
  STUB_SLOT_INIT(1, last), STUB_SLOT_INIT(2, last), STUB_SLOT_INIT(3, last), STUB_SLOT_INIT(4, last), \
      STUB_SLOT_INIT(5, last), STUB_SLOT_INIT(6, last), STUB_SLOT_INIT(7, last), STUB_SLOT_INIT(8, last),  \
      STUB_SLOT_INIT(9, last)
#else
#define STUB_SLOT_INITS(last) STUB_SLOT_INIT(1, last)
#endif

/* The names the templates are linked under, and the adapter's. */
#define KAVROMIN_SONAME "libKAVROMIN.so"
#define ZELTRODA_SONAME "libZELTRODA.so"
#define STUB_ADAPTER_NEEDED "libKorvinel.so"
#define STUB_ADAPTER_NEEDED_BUILT "libKorvine2.so"
/* The room the templates' run path has (a placeholder of this length). */
#define STUB_RUNPATH_ROOM 255

#endif
