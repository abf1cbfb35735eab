#pragma once

#include <string>
#include <vector>

#include "Options.h"

// One file to convert.
struct Task {
    std::string input;
    std::string output;
    // The folder to create before converting: a subfolder of a mirrored
    // tree (-r with -o); empty when the output's folder exists already.
    std::string outputFolder;
};

// The files a run converts, from the PATH arguments (folders scanned,
// wildcards expanded on Windows) and the --files-from lists, in order.
// Problems found on the way (a PATH that matches nothing, a folder or list
// that cannot be read) come as complete failure lines without the program's
// name; the run still converts the rest.
struct TaskList {
    std::vector<Task> tasks;
    std::vector<std::string> problems;
};

TaskList CollectTasks(const Options& options);

// Whether a folder scan takes a file of this name: it contains ".htm" in any
// letter case, as the Windows wildcard "*.htm*" matches.
bool MatchesHtmlPattern(const std::string& name);
