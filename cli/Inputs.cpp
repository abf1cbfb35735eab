/*
 * Turns parsed options into the run's task list and problem lines. CollectTasks feeds every PATH
 * argument and then every --files-from list into one Collector. The Collector walks folders, picks
 * each input's output path and the folder to create, and records failures as text without
 * stopping. Take then hands over everything it gathered. PATH arguments are wildcard-expanded,
 * list entries are not.
 */
#include "Inputs.h"

#include <cstdio>

#include "FileIo.h"
#include "FileSystem.h"
#include "OutputPath.h"
#include "PathChars.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

// Keeps a reference to the options, so it must not outlive them; tasks and problems accumulate in
// the order paths are added.
class Collector {
public:
    explicit Collector(const Options& options) : m_options(options), m_syntax(SystemPathSyntax()) {}

    // A PATH argument or a list entry.
    void AddPath(const std::string& typed, bool expandWildcards) {
        // Separators are unified first, so wildcard expansion, folder tests and output paths all
        // see the system's spelling.
        const std::string path = UnifySeparators(typed, m_syntax);
        if (expandWildcards && HasWildcard(path)) {
            const std::vector<std::string> matches = ExpandWildcard(path);
            if (matches.empty())
                m_list.problems.push_back(path + ": no file matches");
            for (const std::string& match : matches)
                AddFound(match);
            return;
        }
        AddFound(path);
    }

    void AddList(const std::string& listPath) {
        std::string text;
        if (const int error = ReadList(listPath, text)) {
            m_list.problems.push_back(listPath +
                                      ": cannot read the file list: " + DescribeFileError(error));
            return;
        }
        // Example: with -0, "a.htm\0b.htm\0" yields two entries; the final separator leaves start
        // at the end, so no empty entry follows. Empty lines are skipped, and a last entry without
        // a separator is still taken.
        const char separator = m_options.nulSeparated ? '\0' : '\n';
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find(separator, start);
            if (end == std::string::npos)
                end = text.size();
            std::string entry = text.substr(start, end - start);
            // Lists written on Windows end their lines with CR LF.
            if (!m_options.nulSeparated && !entry.empty() && entry.back() == '\r')
                entry.pop_back();
            if (!entry.empty())
                AddPath(entry, false);
            start = end + 1;
        }
    }

    // Moves the list out, leaving the Collector's own list moved-from, so this belongs at the very
    // end.
    TaskList Take() { return std::move(m_list); }

private:
    // A path spelled the system's way: a folder is scanned, anything else
    // is an input file.
    void AddFound(const std::string& path) {
        // IsFolder follows links, so a link to a folder named directly is scanned.
        if (IsFolder(path))
            AddFolder(path, std::string());
        else
            AddFile(path, m_options.outputFolder, false);
    }

    // `relative` is the folder's path below the folder PATH the scan began
    // at, mirrored under -o DIR with -r.
    void AddFolder(const std::string& folder, const std::string& relative) {
        std::vector<FolderEntry> entries;
        if (const int error = ListFolderEntries(folder, entries)) {
            m_list.problems.push_back(folder + ": cannot read folder: " + DescribeFileError(error));
            return;
        }
        // Example: folder PATH "site" with -r -o out: "site/docs/a.htm" has relative "docs", so
        // its output folder is "out/docs", to be created; files directly in "site" go to "out"
        // with nothing to create.
        const bool mirror = m_options.recursive && !m_options.outputFolder.empty();
        const std::string outputFolder = mirror && !relative.empty()
                                             ? JoinPath(m_options.outputFolder, relative, m_syntax)
                                             : m_options.outputFolder;
        for (const FolderEntry& entry : entries) {
            const std::string path = JoinPath(folder, entry.name, m_syntax);
            // Only Files whose names match are taken, and folders only with -r; Other entries are
            // skipped without a problem line.
            if (entry.kind == EntryKind::File && MatchesHtmlPattern(entry.name))
                AddFile(path, outputFolder, mirror && !relative.empty());
            else if (entry.kind == EntryKind::Folder && m_options.recursive)
                AddFolder(path,
                          relative.empty() ? entry.name : JoinPath(relative, entry.name, m_syntax));
        }
    }

    void AddFile(const std::string& path, std::string outputFolder, bool createFolder) {
        // --base overrides the folder the caller chose. Example: base "src", file "src/a/b.htm",
        // -o out: relative "a/b.htm", folder "a", output folder "out/a", flagged for creation; a
        // file directly in "src" goes to "out".
        if (!m_options.base.empty()) {
            // The file's folder below the base is kept under -o DIR.
            std::string relative;
            if (!PathBelow(m_options.base, path, relative)) {
                m_list.problems.push_back(path + ": not converted: outside the --base folder " +
                                          m_options.base);
                return;
            }
            const std::string folder = FolderWithoutSeparator(relative, m_syntax);
            createFolder = !folder.empty();
            outputFolder = createFolder ? JoinPath(m_options.outputFolder, folder, m_syntax)
                                        : m_options.outputFolder;
        }
        Task task;
        task.input = path;
        task.output = MakeOutputPath(
            path, outputFolder.empty() ? OutputPlace::BesideInput : OutputPlace::ChosenFolder,
            outputFolder, m_syntax);
        if (createFolder)
            task.outputFolder = outputFolder;
        m_list.tasks.push_back(std::move(task));
    }

    static int ReadList(const std::string& path, std::string& text) {
        std::FILE* file = stdin;
        // "-" reads standard input, switched to binary on Windows so CR LF and NUL bytes arrive
        // unchanged; it is never closed here.
        if (path == "-") {
#ifdef _WIN32
            _setmode(_fileno(stdin), _O_BINARY);
#endif
        } else if (!(file = std::fopen(path.c_str(), "rb"))) {
            return LastFileError();
        }
        char block[64 * 1024];
        size_t got;
        while ((got = std::fread(block, 1, sizeof block, file)) > 0)
            text.append(block, got);
        // fread returns 0 both at the end and on error; ferror tells them apart.
        const int error = std::ferror(file) ? LastFileError() : 0;
        if (file != stdin)
            std::fclose(file);
        return error;
    }

    const Options& m_options;
    const PathSyntax m_syntax;
    TaskList m_list;
};

} // namespace

bool MatchesHtmlPattern(const std::string& name) {
    for (size_t i = 0; i + 4 <= name.size(); ++i) {
        // ".htm" may sit anywhere in the name, so "page.HTML" and "a.htm.bak" match. OR with 0x20
        // lower-cases an ASCII capital, so 'H' compares equal to 'h'.
        if (name[i] == '.' && (name[i + 1] | 0x20) == 'h' && (name[i + 2] | 0x20) == 't' &&
            (name[i + 3] | 0x20) == 'm')
            return true;
    }
    return false;
}

TaskList CollectTasks(const Options& options) {
    Collector collector(options);
    // All PATH arguments come first, then each list in turn, which fixes the order of the tasks.
    for (const std::string& path : options.paths)
        collector.AddPath(path, true);
    for (const std::string& list : options.fileLists)
        collector.AddList(list);
    return collector.Take();
}
