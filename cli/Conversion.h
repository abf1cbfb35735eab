#pragma once

#include "HtmlTextConverter.h"
#include "Inputs.h"
#include "Options.h"

enum ExitCode { ExitOk = 0, ExitFailed = 1, ExitUsage = 2 };

// Converts standard input to standard output.
int ConvertStream(const ConverterOptions& converterOptions);

// Converts every task in order: creates mirrored folders as needed, refuses
// a task whose output an earlier task of the run writes, prints one line
// per failure, and shows the progress and summary on a terminal. Returns
// ExitOk when every task converted and `list` had no problems.
int ConvertTasks(const TaskList& list, const Options& options,
                 const ConverterOptions& converterOptions);
