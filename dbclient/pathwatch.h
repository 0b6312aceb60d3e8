#pragma once
#include <string>

// Tells, without a system call, that a path still names the file it named
// when it was last looked at. A procedure worker looks at a library's file
// and its program's file before every call, to run what a rebuild put in
// place; with the watch on it looks again only after something changed
// that could make the path name another file or change the file: an entry
// of a directory the path's resolution passes through (symbolic links
// followed) was created, removed, renamed or given other attributes, such
// a directory itself was moved, removed or had its rights changed, or the
// file was
// written to or had its attributes changed.
//
// The watch (inotify) learns of a change when the process takes in what
// changed, which the worker does before each call: a change made before a
// call's request was sent is known by then. Where the watch is off (any
// other process), for a path it could not watch and for one on a file
// system whose changes it might not hear of (one over the network), a path
// is never known unchanged, and the caller looks as before.

// Turns the watch on for the process; false when it cannot be had.
bool StartPathWatch();
// The descriptor that becomes readable when a change waits to be taken in,
// to be polled beside a caller's requests: -1 while the watch is off.
int PathWatchDescriptor();
// Takes in the changes that wait.
void TakeInPathChanges();
// Whether the path names the file it named at its last look, as far as
// the watch knows.
bool PathUnchanged(const std::string& path);
// Called just before the path is looked at (its file's status read): the
// watch takes in what the look passes through, and from then on
// PathUnchanged(path) holds until a change to any of it is taken in (one
// made before the look and taken in after it counts too: the path is
// looked at once more).
void WatchPath(const std::string& path);
