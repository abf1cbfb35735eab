#pragma once

#include <cstdio>
#include <string>
#include <vector>

// What the command-line converter asks of the file system and the terminal,
// over the platform's own calls. Errors come back as the system's codes
// (errno, GetLastError()), worded by DescribeFileError.

enum class EntryKind { File, Folder, Other };

struct FolderEntry {
    std::string name;
    EntryKind kind;
};

// A folder's entries, sorted by name so runs are repeatable. Regular files
// and links to them are Files; folders are Folders, but a link to a folder
// is Other, so that a tree walk never follows one (no loops); devices,
// pipes and the like are Other. Returns 0, or why the folder cannot be read.
int ListFolderEntries(const std::string& path, std::vector<FolderEntry>& entries);

// Whether `path` names a folder (following links: a folder named on the
// command line is scanned even through a link).
bool IsFolder(const std::string& path);

// Creates the folder and its missing parents. Returns 0, or the reason
// (a file of that name, a read-only parent).
int MakeFolders(const std::string& path);

// A key that is equal for two paths of one file, as far as names go: the
// folder's real path (links, "." and ".." resolved; letter case folded on
// Windows, which compares names that way) and the file name. Folders that do
// not exist are taken as spelled.
std::string PathKey(const std::string& path);

// Whether `path` lies below `folder`: both are made absolute (from the
// current folder) and their "." and ".." taken by name, links not followed,
// letter case folded on Windows. `relative` receives the rest of `path`
// after `folder` and its separator.
bool PathBelow(const std::string& folder, const std::string& path, std::string& relative);

// Windows does not expand wildcards in arguments; the program does. Returns
// the names `pattern` matches (the folder part kept as typed), sorted; none
// when it matches nothing. Elsewhere the shell has expanded them already.
bool HasWildcard(const std::string& path);
std::vector<std::string> ExpandWildcard(const std::string& pattern);

// The number of processors this process may run on: its affinity mask on
// Linux, the active processors of its processor group on Windows; at least 1.
unsigned ProcessorCount();

// The width of the terminal standard error shows on, in columns; 80 when
// it cannot be told.
int TerminalColumns();
