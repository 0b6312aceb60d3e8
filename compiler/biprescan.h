#pragma once

// The declaration pre-scanner. The preload pass compiles a reduced form of
// each module first, so that every module knows the procedures, public
// variables and constants of the others. The reduced form keeps the lines
// of the source: procedure bodies become as many empty lines as they had
// (their headers marked "%decl "), Dim statements become empty lines,
// Public and Global declarations are marked "%dglob" and Const "%dcst";
// Public Type, Public Declare and Public Class blocks, a class's member
// declarations and every other statement are copied as they are.

// The reduced text in a new ZuMalloc block that the caller frees (never
// longer than the text); null for a null or empty text, or when memory runs
// out. Reports nothing: the compile of the reduced text does.
char* PreScanDeclarations(const char* text);
