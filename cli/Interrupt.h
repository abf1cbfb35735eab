#pragma once

// Ctrl-C and SIGTERM (SIGHUP too) on POSIX systems; Ctrl-C, Ctrl-Break and a
// closed console on Windows. On any of them the process removes the
// temporary files of the conversions under way (see AddPendingTemporary in
// FileIo.h), clears the progress line and exits with 128 + the signal
// (130 on Windows). Outputs finished before are complete files already.
void InstallInterruptHandlers();

// How many columns the progress line on standard error covers now; 0 when
// none is shown. The handler overwrites them with spaces.
void SetProgressLineWidth(int columns);
