#pragma once
#include <sql.h>

// Connecting through the call-level interface: an environment and a
// connection handle, then the connect with the credentials of the user-id
// cache (uidcache.h) or, in a program that turned prompting off and has
// PROMPTPW set, with a user id and password typed on the console.

// Allocates both handles and connects to the database (NULL: the default
// one, TQ5DBDFT). NULL on success with the handles set; else the
// diagnostic buffer, with the handles freed and set to null.
char* ConnectDatabase(SQLHENV* environment, SQLHDBC* connection, const char* database);
// As ConnectDatabase, but first asks for a user id and password when
// prompting is off and PROMPTPW is set (at every connect); the typed texts
// are wiped once the connect is done.
char* ConnectDatabaseWithPrompt(SQLHENV* environment, SQLHDBC* connection, const char* database);

// As ConnectDatabase, with the user id and password given.
char* ConnectDatabaseAs(SQLHENV* environment, SQLHDBC* connection, const char* database,
                        const char* userId, const char* password);

// The process-wide prompting switch: on at start. A console program turns
// it off: then nothing asks for a database name, and every connect of the
// client layer goes through ConnectDatabaseWithPrompt.
void SetDatabasePrompting(bool on);
bool DatabasePrompting();

// The connect that the client layer's own connections use.
char* ConnectClientDatabase(SQLHENV* environment, SQLHDBC* connection, const char* database);
