// Feeds arbitrary bytes to the engine and checks properties that must hold
// for every input, beyond not crashing:
// - the output is the same whether the input comes in one block, byte by
//   byte, or split at points chosen by the input itself, and whether the fast
//   engine (with or without the processor's later instruction sets) or the
//   plain byte-by-byte rules read it;
// - text with no markup byte and no run of spaces passes through unchanged;
// - the declaration that decides a page's encoding before the conversion is
//   the first one the conversion itself acts on;
// - the engine's memory is fixed at construction: feeding any input leaves
//   the allocated bytes unchanged.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sanitizer/allocator_interface.h>

#include "CharacterEncoder.h"
#include "HtmlTextConverter.h"

namespace {

class StringSink : public IByteSink {
public:
    explicit StringSink(size_t capacity) { text.reserve(capacity); }
    bool Write(const char* data, size_t size) override {
        text.append(data, size);
        return true;
    }
    std::string text;
};

// Writes the Latin-1 letters in the single-byte encodings, so declarations
// in the input change what references write, without the platform's
// converters (which allocate as they open).
class Latin1Encoder : public ICharacterEncoder {
public:
    size_t Encode(Encoding encoding, char32_t c, char* out) override {
        if (encoding == Encoding::Utf8 || encoding == Encoding::ShiftJis || c < 0xA0 || c > 0xFF)
            return 0;
        out[0] = static_cast<char>(c);
        return 1;
    }
};

// No input byte produces more than four output bytes ("<p>" gives CR LF CR
// LF; a reference's bytes at most its own length, plus one space before it),
// so this capacity keeps the sink from allocating while we measure.
size_t OutputCapacity(size_t size) {
    return 4 * size + 64;
}

enum class Engine { Fast, Avx2, Ssse3, Sse2, ByteRules };

// Converts starting in `start`, or when it is null in the encoding the
// input's last byte picks, or in what DecideEncoding finds for the input.
std::string Convert(const uint8_t* data, size_t size, size_t firstCut, size_t step, Engine engine,
                    const EncodingDecision* start = nullptr) {
    StringSink sink(OutputCapacity(size));
    Latin1Encoder encoder;
    ConverterOptions options;
    options.encoder = &encoder;
    options.byteRulesOnly = engine == Engine::ByteRules;
    options.instructionSet = engine == Engine::Sse2    ? InstructionSet::Sse2
                             : engine == Engine::Ssse3 ? InstructionSet::Ssse3
                             : engine == Engine::Avx2  ? InstructionSet::Avx2
                                                       : InstructionSet::Avx512;
    // The input's last byte picks the chosen encoding, the line break form
    // and whether the start is decided from the input's bytes.
    const char* bytes = reinterpret_cast<const char*>(data);
    EncodingDecision decided{Encoding::Utf8, EncodingEvidence::Chosen};
    if (size > 0) {
        const uint8_t pick = data[size - 1];
        options.chosenEncoding = (pick & 3) == 0   ? Encoding::Windows1252
                                 : (pick & 3) == 1 ? Encoding::ShiftJis
                                                   : Encoding::Utf8;
        options.lfLineBreaks = (pick & 4) != 0;
        decided.encoding = *options.chosenEncoding;
        if ((pick & 8) != 0)
            decided = DecideEncoding(bytes, size, true, std::nullopt, Encoding::Windows1252);
    }
    // Feeds the input through a new converter; returns whether the bytes
    // allocated stayed the same meanwhile.
    auto feedAll = [&]() {
        sink.text.clear();
        HtmlTextConverter converter(sink, options, start ? *start : decided);
        const size_t before = __sanitizer_get_current_allocated_bytes();
        size_t at = 0;
        size_t cut = firstCut < size ? firstCut : size;
        while (at < size) {
            converter.Feed(bytes + at, cut - at);
            at = cut;
            cut = (size - at > step) ? at + step : size;
        }
        converter.Finish();
        return __sanitizer_get_current_allocated_bytes() == before;
    };
    // The count covers every thread: libFuzzer's memory watcher may still
    // be starting while the first inputs run. A growth that comes again on
    // a second pass is the engine's.
    if (!feedAll() && !feedAll())
        std::abort(); // the engine's memory grew with the input
    return sink.text;
}

bool IsPlainText(const uint8_t* data, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        switch (data[i]) {
        case '<':
        case '>':
        case '&':
        case ';':
        case '\t':
        case '\r':
        case '\n':
            return false;
        case ' ':
            if (i + 1 < size && data[i + 1] == ' ')
                return false;
            break;
        default:
            break;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string whole = Convert(data, size, size, size, Engine::Fast);
    if (Convert(data, size, size, size, Engine::ByteRules) != whole ||
        Convert(data, size, size, size, Engine::Avx2) != whole ||
        Convert(data, size, size, size, Engine::Ssse3) != whole ||
        Convert(data, size, size, size, Engine::Sse2) != whole)
        std::abort(); // the fast paths and the plain rules disagree
    if (Convert(data, size, 1, 1, Engine::Fast) != whole)
        std::abort();
    // Split points taken from the input: a first cut and a step.
    if (size >= 2) {
        const size_t firstCut = data[0] % size;
        const size_t step = 1 + data[size / 2] % 37;
        if (Convert(data, size, firstCut, step, Engine::Fast) != whole ||
            Convert(data, size, firstCut, step, Engine::Sse2) != whole ||
            Convert(data, size, firstCut, step, Engine::ByteRules) != whole)
            std::abort();
    }
    // The declaration the decision finds is the one the conversion itself
    // acts on: starting unsettled in its encoding gives the same text.
    const EncodingDecision decision = DecideEncoding(reinterpret_cast<const char*>(data), size,
                                                     true, std::nullopt, Encoding::Windows1252);
    if (decision.evidence == EncodingEvidence::Declaration) {
        const EncodingDecision unsettled{decision.encoding, EncodingEvidence::Chosen};
        if (Convert(data, size, size, size, Engine::Fast, &decision) !=
            Convert(data, size, size, size, Engine::ByteRules, &unsettled))
            std::abort(); // the decision found a declaration the rules do not
    }
    if (IsPlainText(data, size) &&
        (whole.size() != size || std::memcmp(whole.data(), data, size) != 0))
        std::abort();
    return 0;
}
