// morvane-convert: converts HTML files to plain-text files from the command
// line, with the same engine and output naming as the Windows program.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ConvertFile.h"
#include "HtmlTextConverter.h"
#include "OutputPath.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

const char kProgram[] = "morvane-convert";
const char kVersion[] = "1.0.0";

const char kUsage[] =
    "Usage: morvane-convert [-o DIR] [PATH...]\n"
    "Converts HTML files to plain-text files.\n"
    "\n"
    "Each file's text goes to a file of the same name ending in .txt, beside it\n"
    "or in DIR. A PATH that is a folder converts the entries in it whose names\n"
    "contain \".htm\" (any letter case; subfolders are not searched). With no\n"
    "PATH, or PATH -, reads standard input and writes standard output.\n"
    "\n"
    "  -o DIR      write the text files into DIR, taken as typed\n"
    "  -h, --help  show this help\n"
    "  --version   show the version\n"
    "\n"
    "Exit status: 0 when every file converted, 1 when any failed, 2 for a\n"
    "usage error.\n";

enum ExitCode { ExitOk = 0, ExitFailed = 1, ExitUsage = 2 };

#ifdef _WIN32
bool IsSystemLeadByte(unsigned char c) { return IsDBCSLeadByte(c) != 0; }
PathSyntax NativeSyntax() { return WindowsPathSyntax(IsSystemLeadByte); }
bool StderrIsTerminal() { return _isatty(_fileno(stderr)) != 0; }
#else
PathSyntax NativeSyntax() { return PosixPathSyntax(); }
bool StderrIsTerminal() { return isatty(STDERR_FILENO) != 0; }
#endif

// The folder scan matches like the Windows wildcard "*.htm*": a name that
// contains ".htm" in any letter case.
bool MatchesHtmlPattern(const char* name) {
    for (const char* p = name; *p; ++p) {
        if (p[0] == '.' && (p[1] == 'h' || p[1] == 'H') && (p[2] == 't' || p[2] == 'T') &&
            (p[3] == 'm' || p[3] == 'M'))
            return true;
    }
    return false;
}

std::string JoinPath(const std::string& folder, const std::string& name, char separator) {
    if (folder.empty() || folder.back() == separator || folder.back() == '/')
        return folder + name;
    return folder + separator + name;
}

// Lists a folder's matching entries, sorted so runs are repeatable. Returns
// false when `path` is not a folder.
bool ListFolder(const std::string& path, std::vector<std::string>& names) {
#ifdef _WIN32
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA(JoinPath(path, "*", '\\').c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            if (MatchesHtmlPattern(found.cFileName))
                names.push_back(found.cFileName);
        } while (FindNextFileA(find, &found));
        FindClose(find);
    }
#else
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    if (DIR* dir = opendir(path.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            if (MatchesHtmlPattern(entry->d_name))
                names.push_back(entry->d_name);
        }
        closedir(dir);
    }
#endif
    std::sort(names.begin(), names.end());
    return true;
}

// "Can not open file!" is printed with the failure line it belongs to.
class CommandLineMessages : public IUserMessages {
public:
    int ShowMessage(const char* text, MessageButtons) override {
        m_last = text;
        return AnswerOk;
    }
    std::string Take() {
        std::string text;
        text.swap(m_last);
        return text;
    }

private:
    std::string m_last;
};

class StdoutSink : public IByteSink {
public:
    bool Write(const char* data, size_t size) override {
        return std::fwrite(data, 1, size, stdout) == size;
    }
};

int ConvertStream() {
#ifdef _WIN32
    // Bytes pass unchanged: no CR LF translation on either stream.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    StdoutSink sink;
    HtmlTextConverter converter(sink);
    std::unique_ptr<char[]> block(new char[128 * 1024]);
    for (;;) {
        size_t got = std::fread(block.get(), 1, 128 * 1024, stdin);
        if (got > 0 && !converter.Feed(block.get(), got))
            break;
        if (got < 128 * 1024) {
            if (std::ferror(stdin)) {
                std::fprintf(stderr, "%s: -: %s\n", kProgram, DescribeStatus(ConvertStatus::ReadError));
                return ExitFailed;
            }
            if (std::feof(stdin))
                break;
        }
    }
    if (!converter.Finish() || std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "%s: -: %s\n", kProgram, DescribeStatus(ConvertStatus::WriteError));
        return ExitFailed;
    }
    return ExitOk;
}

class Progress {
public:
    explicit Progress(size_t total) : m_total(total), m_shown(total > 1 && StderrIsTerminal()) {}
    void Update(size_t done) {
        if (m_shown)
            std::fprintf(stderr, "\r%zu / %zu", done, m_total);
    }
    // Clears the line before a message and at the end.
    void Clear() {
        if (m_shown)
            std::fprintf(stderr, "\r%*s\r", 24, "");
    }

private:
    size_t m_total;
    bool m_shown;
};

} // namespace

int main(int argc, char** argv) {
    std::string folder;
    bool haveFolder = false;
    std::vector<std::string> paths;
    bool onlyPaths = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (onlyPaths || arg[0] != '-' || std::strcmp(arg, "-") == 0) {
            paths.push_back(arg);
        } else if (std::strcmp(arg, "--") == 0) {
            onlyPaths = true;
        } else if (std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0) {
            std::fputs(kUsage, stdout);
            return ExitOk;
        } else if (std::strcmp(arg, "--version") == 0) {
            std::printf("%s %s\n", kProgram, kVersion);
            return ExitOk;
        } else if (std::strcmp(arg, "-o") == 0) {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                std::fprintf(stderr, "%s: -o needs a folder\nTry '%s --help'.\n", kProgram, kProgram);
                return ExitUsage;
            }
            folder = argv[++i];
            haveFolder = true;
        } else {
            std::fprintf(stderr, "%s: unknown option '%s'\nTry '%s --help'.\n", kProgram, arg,
                         kProgram);
            return ExitUsage;
        }
    }

    if (paths.empty() || (paths.size() == 1 && paths[0] == "-"))
        return ConvertStream();

    const PathSyntax syntax = NativeSyntax();
    std::vector<std::string> inputs;
    for (const std::string& path : paths) {
        if (path == "-") {
            std::fprintf(stderr, "%s: '-' cannot be mixed with files\n", kProgram);
            return ExitUsage;
        }
        std::vector<std::string> names;
        if (ListFolder(path, names)) {
            for (const std::string& name : names)
                inputs.push_back(JoinPath(path, name, syntax.separator));
        } else {
            inputs.push_back(path);
        }
    }

    int exitCode = ExitOk;
    CommandLineMessages messages;
    Progress progress(inputs.size());
    for (size_t i = 0; i < inputs.size(); ++i) {
        const std::string& input = inputs[i];
        const std::string output = MakeOutputPath(input, haveFolder ? 0 : 1, folder, syntax);
        ConvertStatus status = ConvertStatus::Ok;
        if (ConvertFile(input.c_str(), output.c_str(), &messages, &status) != 0) {
            exitCode = ExitFailed;
            progress.Clear();
            const std::string message = messages.Take();
            if (status == ConvertStatus::CannotOpenInput || status == ConvertStatus::ReadError)
                std::fprintf(stderr, "%s: %s: %s\n", kProgram, input.c_str(), DescribeStatus(status));
            else if (!message.empty())
                std::fprintf(stderr, "%s: %s -> %s: %s (%s)\n", kProgram, input.c_str(),
                             output.c_str(), message.c_str(), DescribeStatus(status));
            else
                std::fprintf(stderr, "%s: %s -> %s: %s\n", kProgram, input.c_str(), output.c_str(),
                             DescribeStatus(status));
        }
        progress.Update(i + 1);
    }
    progress.Clear();
    return exitCode;
}
