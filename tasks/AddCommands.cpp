#include "AddCommands.h"

#include <commdlg.h>
#include <shlobj.h>

#include "FileFind.h"
#include "PathChars.h"
#include "PlatformServices.h"

namespace {

const char kHtmlFilter[] = "HTML File (*.htm;*.html)|*.htm;*.html|All Files (*.*)|*.*||";

// Room for the names of a large multiple selection. A selection that does
// not fit makes the dialog fail, and then nothing is added.
const DWORD kFileNameBufferSize = 260000;

// Matches ".htm", ".html" and anything else containing ".htm", in any case.
const char kHtmlPattern[] = "*.htm*";

} // namespace

void AddFiles(HWND owner, ITaskAdder& tasks) {
    // Typed names need not exist (they become tasks that fail), and the
    // dialog may move the current directory to the folder of the picked files.
    CFileDialog dialog(kHtmlFilter, OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY, owner,
                       kFileNameBufferSize);
    if (dialog.DoModal() != IDOK)
        return;
    const std::vector<std::string>& paths = dialog.GetPathNames();
    // The current directory follows the picked files, so that a relative
    // output folder lies beside them. Windows' dialog moves it itself; Wine's
    // does not when a full path is typed.
    if (!paths.empty())
        ::SetCurrentDirectoryA(FolderWithoutSeparator(paths.front(), SystemPathSyntax()).c_str());
    tasks.AddTasks(paths);
}

void AddFolder(ITaskAdder& tasks) {
    BrowseFolderRequest request;
    request.title = "Please select the input folder:";
    request.flags = BIF_RETURNONLYFSDIRS;
    std::string folder;
    if (!GetPlatformServices().BrowseForFolder(request, folder))
        return;

    // The shell's paths end in '\\' only for a drive root.
    std::string pattern = folder;
    if (!EndsWithSeparator(pattern, SystemPathSyntax()))
        pattern += '\\';
    pattern += kHtmlPattern;

    // CFileFind refuses a pattern of MAX_PATH bytes or more at once: the
    // platform could not name such a file anyway.
    std::vector<std::string> matches;
    CFileFind find;
    for (bool more = find.FindFile(pattern.c_str()); more; more = find.FindNext())
        matches.push_back(find.GetFilePath());
    if (!matches.empty())
        tasks.AddTasks(matches);
}
