#include "ConvertFile.h"

#include <memory>
#include <string>

#include "FileIo.h"
#include "HtmlTextConverter.h"

namespace {

// Kept below the C runtime's large-allocation threshold, so converting many small
// files reuses heap memory instead of mapping fresh pages each time; the
// first read is the block that decides the encoding.
constexpr size_t kReadBlock = kEncodingBlock;

// Keeps the reason of the first failed write, before any clean-up call can
// overwrite it.
class FileSink : public IByteSink {
public:
    explicit FileSink(File& file) : m_file(file) {}
    bool Write(const char* data, size_t size) override {
        if (m_file.WriteAll(data, size))
            return true;
        if (m_error == 0)
            m_error = LastFileError();
        return false;
    }
    int Error() const { return m_error; }

private:
    File& m_file;
    int m_error = 0;
};

// The temporary file sits beside the output, so the final move stays on one
// volume: first the output's own name with a suffix (appending keeps
// double-byte names intact), then, when that name is too long for the
// platform, a short name in the output's folder, and last a name of three
// characters, shorter than any output's name (".txt" at least), so that an
// output at the path limit still has one. It is created and registered in
// one hold, so an interrupt either finds it registered or finds no file.
// Returns 0, or the reason no file could be made (a missing or read-only
// folder), which is the output's reason as well.
int CreateTemporary(const std::string& outputPath, File& file, std::string& path) {
    static const char kDigits[] = "0123456789abcdef";
    const std::string folder = FolderOf(outputPath);
    int error = 0;
    for (int attempt = 0; attempt < 48; ++attempt) {
        const int n = attempt % 16;
        if (attempt < 16)
            path = outputPath + ".~mrv" + (n > 0 ? std::to_string(n) : std::string());
        else if (attempt < 32)
            path = folder + "~mrv" + std::to_string(n) + ".tmp";
        else
            path = folder + "~m" + kDigits[n];
        InterruptHold hold;
        if (file.CreateNew(path.c_str())) {
            if (AddPendingTemporary(path.c_str()))
                return 0;
            const int tableError = LastFileError();
            file.Close();
            DeleteFileAt(path.c_str());
            return tableError;
        }
        // The latest reason that is not a name taken: the one the shortest
        // names met.
        const int attemptError = LastFileError();
        if (error == 0 || !IsExistsError(attemptError))
            error = attemptError;
    }
    return error;
}

// The result of a conversion that failed; it does nothing else.
ConvertResult Failure(ConvertStatus status, int error) {
    return ConvertResult{status, error};
}

ConvertResult Convert(const char* inputPath, const char* outputPath, IUserMessages* messages,
                      const ConverterOptions& options) {
    // The input is opened first, so a missing input never touches an
    // earlier output.
    File input;
    if (!input.OpenRead(inputPath))
        return Failure(ConvertStatus::CannotOpenInput, LastFileError());

    auto cannotOpen = [&](int error) {
        if (messages)
            messages->ShowMessage("Can not open file!", ButtonsOk);
        return Failure(ConvertStatus::CannotCreateOutput, error);
    };

    // An earlier output is opened without being changed: it must be
    // writable, and it must not be the input itself (an input named ".txt"
    // converted beside itself). Files are compared, not spellings of paths.
    File output;
    bool missing = false;
    const bool exists = output.OpenExistingForWrite(outputPath, missing);
    if (!exists && !missing)
        return cannotOpen(LastFileError());
    if (exists) {
        FileId inputId, outputId;
        if (input.Identify(inputId) && output.Identify(outputId) && inputId == outputId)
            return Failure(ConvertStatus::SameFile, 0);
    }

    // Devices and pipes are written directly; every file goes through a
    // temporary file: a new output through a file with no name where the
    // platform has them (nothing to clean up, even after a kill), otherwise
    // through a named one beside the output.
    const bool direct = exists && !output.IsRegular();
    std::string temporaryPath;
    File temporary;
    const bool unnamed = !direct && !exists && temporary.CreateUnnamed(FolderOf(outputPath));
    if (!direct && !unnamed) {
        if (const int error = CreateTemporary(outputPath, temporary, temporaryPath))
            return cannotOpen(error);
        if (exists)
            temporary.CopyPermissionsFrom(output);
    }
    const bool named = !direct && !unnamed;
    File& target = direct ? output : temporary;
    // Fails once the output side is open: a named temporary file is closed
    // and deleted first (an unnamed one vanishes when it is closed; a direct
    // output has none).
    auto deleteTemporaryAndFail = [&](ConvertStatus status, int error) {
        if (named) {
            InterruptHold hold;
            temporary.Close();
            DeleteFileAt(temporaryPath.c_str());
            DropPendingTemporary(temporaryPath.c_str());
        }
        return Failure(status, error);
    };

    // The first block decides the encoding of the whole text: it is read
    // until it is full or the input ends, then converted like the rest.
    std::unique_ptr<char[]> block(new char[kReadBlock]);
    size_t first = 0;
    bool ended = false;
    while (first < kReadBlock && !ended) {
        const long got = input.Read(block.get() + first, kReadBlock - first);
        if (got < 0)
            return deleteTemporaryAndFail(ConvertStatus::ReadError, LastFileError());
        ended = got == 0;
        first += static_cast<size_t>(got);
    }
    FileSink sink(target);
    HtmlTextConverter converter(
        sink, options,
        DecideEncoding(block.get(), first, ended, options.chosenEncoding, options.legacyEncoding));
    if (!converter.Feed(block.get(), first))
        return deleteTemporaryAndFail(ConvertStatus::WriteError, sink.Error());
    while (!ended) {
        const long got = input.Read(block.get(), kReadBlock);
        if (got < 0)
            return deleteTemporaryAndFail(ConvertStatus::ReadError, LastFileError());
        ended = got == 0;
        if (!converter.Feed(block.get(), static_cast<size_t>(got)))
            return deleteTemporaryAndFail(ConvertStatus::WriteError, sink.Error());
    }
    if (!converter.Finish())
        return deleteTemporaryAndFail(ConvertStatus::WriteError, sink.Error());
    input.Close();
    if (unnamed) {
        if (!temporary.NameNotReplacing(outputPath)) {
            const int error = LastFileError();
            return IsExistsError(error) ? cannotOpen(error)
                                        : Failure(ConvertStatus::WriteError, error);
        }
        // A failed close may have lost data: the new name goes again.
        if (!temporary.Close()) {
            const int error = LastFileError();
            DeleteFileAt(outputPath);
            return Failure(ConvertStatus::WriteError, error);
        }
        return ConvertResult{};
    }
    if (!target.Close())
        return deleteTemporaryAndFail(ConvertStatus::WriteError, LastFileError());
    if (direct)
        return ConvertResult{};

    output.Close();
    int error = 0;
    {
        InterruptHold hold;
        if (!(exists ? MoveReplacing(temporaryPath.c_str(), outputPath)
                     : MoveNotReplacing(temporaryPath.c_str(), outputPath))) {
            error = LastFileError();
            DeleteFileAt(temporaryPath.c_str());
        }
        DropPendingTemporary(temporaryPath.c_str());
    }
    if (error == 0)
        return ConvertResult{};
    // A file that took the output's name during the conversion is somebody
    // else's: it is kept, and this output counts as not openable.
    return !exists && IsExistsError(error) ? cannotOpen(error)
                                           : Failure(ConvertStatus::WriteError, error);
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
                ConvertResult* result, const ConverterOptions* options) {
    const ConvertResult outcome =
        Convert(inputPath, outputPath, messages, options ? *options : ConverterOptions{});
    if (result)
        *result = outcome;
    return outcome.status == ConvertStatus::Ok ? 0 : 1;
}
