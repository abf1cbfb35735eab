#pragma once

#include "FastPaths.h"

// The engine behind HtmlTextConverter: its state (EngineState.h), the rules
// one byte at a time (ByteRules.h) and the fast paths over them
// (FastPaths.h), each built on the one before. Internal to the engine.
class ConverterEngine final : public FastPaths {
public:
    ConverterEngine(IByteSink& sink, const ConverterOptions& options,
                    const EncodingDecision& start);

    // Feed and Finish of HtmlTextConverter.
    bool Feed(const char* data, size_t size);
    bool Finish();
};
