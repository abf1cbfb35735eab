#include "ConverterEngine.h"

ConverterEngine::ConverterEngine(IByteSink& sink, const ConverterOptions& options,
                                 const EncodingDecision& start)
    : FastPaths(sink, options, start) {}

// Each chunk goes through the byte rules alone in the byte-rules mode,
// otherwise through the fast paths.
bool ConverterEngine::Feed(const char* data, size_t size) {
    if (m_bytesSeen < 3)
        CheckByteOrderMark(data, size);
    if (m_options.byteRulesOnly)
        FeedByteByByte(data, data + size);
    else
        FeedFast(data, data + size);
    return !m_failed;
}

bool ConverterEngine::Finish() {
    if (m_inReference)
        AbandonReference();
    m_inTag = false;
    Flush();
    return !m_failed;
}
