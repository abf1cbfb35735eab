#pragma once

// The table behind AddPendingTemporary and DropPendingTemporary (FileIo.h):
// the same on every platform, which supplies only the way a file is removed
// and the reason a full table gives. Interrupt handlers read it (a POSIX
// signal handler, a Windows console control handler on a thread of its own),
// so it is lock-free atomics and allocates nothing.

// Takes every registered path out of the table, each once, and hands it to
// `remove`. Async-signal-safe when `remove` is.
void TakeEachPendingTemporary(void (*remove)(const char* path));

// Leaves "too many open files" as LastFileError() when the table is full.
// Each platform's FileIo defines it.
void SetPendingTableFullError();
