#pragma once
#include <sql.h>

#include <cstddef>

// The diagnostics of the call-level interface: one process-wide buffer that
// holds the last message text (or the hint text when a failure left none),
// the standard messages printed for a CLI return code, and the rollback and
// close that follow a failure.

inline constexpr size_t kDiagnosticBufferSize = 1025;

// The handles a failure concerns. A failure closes the connection only when
// this code opened it (ownsConnection); the caller's own handles stay as
// they are. Handles that are freed are set to null.
struct CliHandles {
  SQLHENV environment = nullptr;
  SQLHDBC connection = nullptr;
  SQLHSTMT statement = nullptr;
  bool ownsConnection = true;
  bool connected = true;  // false while a connect has not succeeded
};

// Prints on the console, standard output, as printf does. A procedure
// server's worker has no console (what it prints goes to the server's
// log): there nothing is printed, and the texts reach the caller in the
// SQLCA alone.
void PrintToConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The diagnostic buffer.
char* CliDiagnosticBuffer();
// Empties the buffer and forgets that the manager was found down.
void ClearCliDiagnostic();
// Whether the last diagnostics told that the database manager is not
// started (native code 1032, or an SQLSTATE of the connection class 08).
bool CliManagerDown();

// Leaves a diagnostic of the client's own (a refusal that no driver saw);
// the next PrintCliDiagnostics prints it first.
void SetClientDiagnostic(const char* sqlstate, const char* text);

// Prints every pending diagnostic of the innermost given handle (and a
// pending client diagnostic) and leaves the last text, or the hint text, in
// the buffer. Returns -1.
int PrintCliDiagnostics(SQLHENV environment, SQLHDBC connection, SQLHSTMT statement);

// Reacts to a CLI return code: NULL for success (0, and 1: success with
// information, after its warning); otherwise prints the diagnostics and the
// standard message, frees the statement, and for an error rolls back and,
// when the connection is this code's own, disconnects and frees it. For a
// connect that did not succeed there is nothing to roll back: only the
// diagnostics are printed and its own handles freed.
// Returns the diagnostic buffer.
char* CheckCliReturnCode(CliHandles* handles, SQLRETURN code);

// Disconnects and frees the connection and the environment, stopping at the
// first failure (its diagnostics printed); nothing for no connection, or for
// the connection whose diagnostics found the manager down (other
// connections are disconnected as ever). NULL or the diagnostic buffer.
char* DisconnectDatabase(SQLHENV environment, SQLHDBC connection);
