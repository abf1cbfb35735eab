#include "SystemCharacterEncoder.h"

#include <cstring>
#include <iconv.h>

namespace {

// What glibc's iconv calls each encoding, or nullptr for the encodings this
// encoder never writes into (tools/encodings.tsv says which and why).
const char* IconvName(Encoding encoding) {
#define MORVANE_ICONV_NAME(enumerator, name, codePage, iconvName) iconvName,
    static constexpr const char* kIconvNames[] = {MORVANE_ENCODINGS(MORVANE_ICONV_NAME)};
#undef MORVANE_ICONV_NAME
    const size_t index = static_cast<size_t>(encoding);
    return index < kEncodingCount ? kIconvNames[index] : nullptr;
}

const iconv_t kNotOpen = reinterpret_cast<iconv_t>(-1);

// Converts all of `in` with `cd` from its initial state and returns the
// byte count, or 0 when `in` cannot be converted exactly or the result does
// not fit `outSize`. The final call flushes what the converter still holds:
// BIG5-HKSCS keeps a letter back in case a combining mark follows.
size_t Convert(iconv_t cd, const char* in, size_t inSize, char* out, size_t outSize) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* inPtr = const_cast<char*>(in);
    char* outPtr = out;
    size_t outLeft = outSize;
    if (iconv(cd, &inPtr, &inSize, &outPtr, &outLeft) == static_cast<size_t>(-1) || inSize != 0)
        return 0;
    if (iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1))
        return 0;
    return outSize - outLeft;
}

} // namespace

struct SystemCharacterEncoder::State {
    // Descriptors into and out of each encoding, opened on first use.
    struct Converters {
        bool opened = false;
        iconv_t encode = kNotOpen;
        iconv_t decode = kNotOpen;
    };
    Converters converters[kEncodingCount];

    State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    ~State() {
        for (Converters& c : converters) {
            if (c.encode != kNotOpen)
                iconv_close(c.encode);
            if (c.decode != kNotOpen)
                iconv_close(c.decode);
        }
    }
};

SystemCharacterEncoder::SystemCharacterEncoder() : m_state(new State) {}

SystemCharacterEncoder::~SystemCharacterEncoder() = default;

size_t SystemCharacterEncoder::EncodeWithSystem(Encoding encoding, char32_t codePoint, char* out) {
    const char* name = IconvName(encoding);
    if (!name)
        return 0;
    State::Converters& c = m_state->converters[static_cast<size_t>(encoding)];
    if (!c.opened) {
        c.opened = true;
        c.encode = iconv_open(name, "UTF-32LE");
        c.decode = iconv_open("UTF-32LE", name);
    }
    if (c.encode == kNotOpen || c.decode == kNotOpen)
        return 0;

    const char wide[4] = {static_cast<char>(codePoint & 0xFF),
                          static_cast<char>((codePoint >> 8) & 0xFF),
                          static_cast<char>((codePoint >> 16) & 0xFF), 0};
    char bytes[kMaxBytes];
    size_t length = Convert(c.encode, wide, sizeof wide, bytes, sizeof bytes);
    if (length == 0)
        return 0;
    // Some of glibc's tables also map a character one way only, to the bytes
    // of a look-alike (CP932 writes U+301C as the bytes of U+FF5E). Such
    // bytes would not read back as the character, so they are not taken.
    char back[2 * sizeof wide];
    if (Convert(c.decode, bytes, length, back, sizeof back) != sizeof wide ||
        std::memcmp(back, wide, sizeof wide) != 0)
        return 0;
    std::memcpy(out, bytes, length);
    return length;
}

Encoding SystemLegacyEncoding() {
    return Encoding::Windows1252;
}
