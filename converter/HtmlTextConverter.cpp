/*
 * Forwards each call of HtmlTextConverter to the one ConverterEngine it owns, created in the
 * constructor and deleted in the destructor; the one-argument constructor starts in the chosen
 * encoding, or UTF-8, marked as chosen.
 */
#include "HtmlTextConverter.h"

#include "ConverterEngine.h"

// The public face: each call goes to the engine once, whatever its size.
HtmlTextConverter::HtmlTextConverter(IByteSink& sink, const ConverterOptions& options)
    : HtmlTextConverter(sink, options,
                        EncodingDecision{options.chosenEncoding.value_or(Encoding::Utf8),
                                         EncodingEvidence::Chosen}) {}

HtmlTextConverter::HtmlTextConverter(IByteSink& sink, const ConverterOptions& options,
                                     const EncodingDecision& start)
    : m_engine(new ConverterEngine(sink, options, start)) {}

HtmlTextConverter::~HtmlTextConverter() {
    delete m_engine;
}

bool HtmlTextConverter::Feed(const char* data, size_t size) {
    return m_engine->Feed(data, size);
}

bool HtmlTextConverter::Finish() {
    return m_engine->Finish();
}

bool HtmlTextConverter::Failed() const {
    return m_engine->Failed();
}

namespace {
class StringSink : public IByteSink {
public:
    explicit StringSink(std::string& text) : m_text(text) {}
    bool Write(const char* data, size_t size) override {
        m_text.append(data, size);
        return true;
    }

private:
    std::string& m_text;
};
} // namespace

// Decides the encoding from the whole text at once, and collects the output in a string through
// StringSink, whose writes never fail, so the results of Feed and Finish are not checked.
std::string ConvertHtmlText(std::string_view html, const ConverterOptions& options) {
    std::string text;
    StringSink sink(text);
    HtmlTextConverter converter(sink, options,
                                DecideEncoding(html.data(), html.size(), true,
                                               options.chosenEncoding, options.legacyEncoding));
    converter.Feed(html.data(), html.size());
    // Finish must follow Feed: it writes an unfinished reference as text and flushes buffered
    // output into `text`.
    converter.Finish();
    return text;
}
