#pragma once

#include "HtmlTextConverter.h"
#include "Inputs.h"
#include "Options.h"

enum ExitCode { ExitOk = 0, ExitFailed = 1, ExitUsage = 2 };

// Writes "morvane-convert: TEXT" and a line end to standard error.
void PrintFailure(const std::string& text);

// Converts standard input to standard output.
int ConvertStream(const ConverterOptions& converterOptions);

// Converts every task: up to options.jobs at once (0: one per processor),
// each worker with its own character encoder. Refuses a task whose output
// an earlier task of the run writes, found before any conversion starts;
// creates mirrored folders as needed; prints one line per failure, in the
// order of the tasks whichever finishes first; and shows the progress and
// summary on a terminal. Returns ExitOk when every task converted and
// `list` had no problems.
int ConvertTasks(const TaskList& list, const Options& options,
                 const ConverterOptions& converterOptions);
