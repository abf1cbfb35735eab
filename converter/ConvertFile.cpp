#include "ConvertFile.h"

#include <memory>
#include <string>

#include "FileIo.h"
#include "HtmlTextConverter.h"

namespace {

// Kept below the C runtime's large-allocation threshold, so converting many small
// files reuses heap memory instead of mapping fresh pages each time.
constexpr size_t kReadBlock = 64 * 1024;

class FileSink : public IByteSink {
public:
    explicit FileSink(File& file) : m_file(file) {}
    bool Write(const char* data, size_t size) override { return m_file.WriteAll(data, size); }

private:
    File& m_file;
};

// The temporary file sits beside the output, so the final move stays on one
// volume: first the output's own name with a suffix (appending keeps
// double-byte names intact), then, when that name is too long for the
// platform, a short name in the output's folder.
bool CreateTemporary(const std::string& outputPath, File& file, std::string& path) {
    const std::string shortBase = FolderOf(outputPath) + "~mrv";
    for (int attempt = 0; attempt < 32; ++attempt) {
        const int n = attempt % 16;
        if (attempt < 16)
            path = outputPath + ".~mrv" + (n > 0 ? std::to_string(n) : std::string());
        else
            path = shortBase + std::to_string(n) + ".tmp";
        if (file.CreateNew(path.c_str()))
            return true;
    }
    return false;
}

ConvertStatus Convert(const char* inputPath, const char* outputPath, IUserMessages* messages,
                      const ConverterOptions& options) {
    // The input is opened first, so a missing input never touches an
    // earlier output.
    File input;
    if (!input.OpenRead(inputPath))
        return ConvertStatus::CannotOpenInput;

    File output;
    bool created = false;
    if (!output.OpenWrite(outputPath, created)) {
        if (messages)
            messages->ShowMessage("Can not open file!", ButtonsOk);
        return ConvertStatus::CannotCreateOutput;
    }

    // An input already named ".txt" converted beside itself would be emptied
    // before it is read. Compare the files, not the spellings of their paths.
    FileId inputId, outputId;
    if (input.Identify(inputId) && output.Identify(outputId) && inputId == outputId)
        return ConvertStatus::SameFile;

    // An earlier output is replaced through a temporary file moved over it
    // at the end, so a failure part-way leaves it as it was. A new output is
    // written directly and removed again on failure. Devices and pipes (a
    // printer port, /dev/null) are written directly.
    std::string temporaryPath;
    File temporary;
    const bool regular = created || output.IsRegular();
    const bool direct = created || !regular;
    if (!direct && !CreateTemporary(outputPath, temporary, temporaryPath)) {
        // No temporary file fits beside the output (a folder at the path
        // limit, or one where no new file may be made): writing the earlier
        // output in place could lose it, so the output counts as not openable.
        if (messages)
            messages->ShowMessage("Can not open file!", ButtonsOk);
        return ConvertStatus::CannotCreateOutput;
    }
    File& target = direct ? output : temporary;
    auto fail = [&](ConvertStatus status) {
        if (!direct) {
            temporary.Close();
            DeleteFileAt(temporaryPath.c_str());
        }
        output.Close();
        if (created)
            DeleteFileAt(outputPath);
        return status;
    };
    if (!direct)
        temporary.CopyPermissionsFrom(output);

    FileSink sink(target);
    HtmlTextConverter converter(sink, options);
    std::unique_ptr<char[]> block(new char[kReadBlock]);
    for (;;) {
        long got = input.Read(block.get(), kReadBlock);
        if (got < 0)
            return fail(ConvertStatus::ReadError);
        if (got == 0)
            break;
        if (!converter.Feed(block.get(), static_cast<size_t>(got)))
            return fail(ConvertStatus::WriteError);
    }
    if (!converter.Finish() || !target.Close())
        return fail(ConvertStatus::WriteError);
    input.Close();

    if (!direct) {
        output.Close();
        if (!MoveReplacing(temporaryPath.c_str(), outputPath))
            return fail(ConvertStatus::WriteError);
    }
    return ConvertStatus::Ok;
}

} // namespace

const char* DescribeStatus(ConvertStatus status) {
    switch (status) {
    case ConvertStatus::Ok:
        return "converted";
    case ConvertStatus::CannotOpenInput:
        return "cannot open input";
    case ConvertStatus::CannotCreateOutput:
        return "cannot create output";
    case ConvertStatus::SameFile:
        return "input and output are the same file";
    case ConvertStatus::ReadError:
        return "read error";
    case ConvertStatus::WriteError:
        return "write error";
    }
    return "unknown error";
}

int ConvertFile(const char* inputPath, const char* outputPath, IUserMessages* messages,
                ConvertStatus* status, const ConverterOptions* options) {
    ConvertStatus result = Convert(inputPath, outputPath, messages, options ? *options : ConverterOptions{});
    if (status)
        *status = result;
    return result == ConvertStatus::Ok ? 0 : 1;
}
