#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "CharacterEncoder.h"
#include "Encoding.h"

// Where converted text goes. Write returns false when the bytes could not be
// written; the converter then stops writing and reports the failure.
class IByteSink {
public:
    virtual bool Write(const char* data, size_t size) = 0;

protected:
    ~IByteSink() = default;
};

// How a conversion writes what it decodes and the line breaks it makes.
struct ConverterOptions {
    // The encoding decoded character references are written in until the
    // input names its own (a UTF-8 byte order mark, or a charset or encoding
    // declaration in a tag).
    Encoding encoding = Encoding::Utf8;
    // Writes references in encodings other than UTF-8. Without one, such
    // references stay as they were written.
    ICharacterEncoder* encoder = nullptr;
    // The line breaks that tag rules write: CR LF, or a single LF.
    bool lfLineBreaks = false;
};

// The markup-stripping state machine. It drops tags, keeps text, turns a few
// tags into line breaks (CR LF) or blank lines (CR LF CR LF), skips script and
// style content, collapses runs of spaces and decodes a few character
// references. It never decodes a character set: every byte that is not markup
// passes through unchanged, so ANSI double-byte text and UTF-8 survive.
//
// Input arrives in chunks of any size; the output does not depend on where
// the chunks are split. Memory stays constant: a tag keeps only the bytes its
// rules can test and a reference at most kMaxReferenceName bytes.
class HtmlTextConverter {
public:
    // The longest tag rule ("/script", "/style") tests 7 bytes.
    static constexpr size_t kTagPrefix = 7;
    // Longer references are not references: "&" and the bytes go out as text.
    static constexpr size_t kMaxReferenceName = 32;

    explicit HtmlTextConverter(IByteSink& sink, const ConverterOptions& options = {});
    ~HtmlTextConverter();
    HtmlTextConverter(const HtmlTextConverter&) = delete;
    HtmlTextConverter& operator=(const HtmlTextConverter&) = delete;

    // Converts the next chunk. Returns false once the sink has failed.
    bool Feed(const char* data, size_t size);
    // Ends the input: an unfinished reference is written as text, an
    // unfinished tag is dropped, and buffered output goes to the sink.
    // Returns false when any write failed.
    bool Finish();

    bool Failed() const { return m_failed; }

private:
    void Step(unsigned char c);
    const char* FeedText(const char* p, const char* end);
    const char* FeedPreformatted(const char* p, const char* end);
    const char* FeedTag(const char* p, const char* end);
    const char* FeedSkipped(const char* p, const char* end);
    const char* FeedReference(const char* p, const char* end);
    const char* QuickTag(const char* p, const char* end);
    void StartTag();
    void AddToTag(unsigned char c);
    void EndTag();
    void EndReference();
    void AbandonReference();

    void Put(char c);
    void Put(const char* data, size_t size);
    void PutRun(const char* data, size_t size, const char* end);
    void Flush();

    IByteSink& m_sink;
    const ConverterOptions m_options;
    bool m_failed = false;

    // The state of the pass.
    bool m_inTag = false;
    bool m_skipping = false;
    bool m_inEntity = false;
    bool m_preformatted = false;
    bool m_afterSpace = false;
    // The tag's first bytes, lower-cased, packed with byte i at bits 8i..8i+7
    // so the rules compare with one mask each; the rest of the tag is not kept.
    uint64_t m_tagStart = 0;
    size_t m_tagLength = 0; // bytes in m_tagStart, at most kTagPrefix
    char m_entityBuffer[kMaxReferenceName] = {};
    size_t m_entityLength = 0;

    // Output is gathered here and handed to the sink in large writes.
    static constexpr size_t kOutputBufferSize = 64 * 1024;
    std::unique_ptr<char[]> m_out;
    size_t m_outUsed = 0;
};

// Converts a whole text in memory; handy for tests and small inputs.
std::string ConvertHtmlText(std::string_view html);
