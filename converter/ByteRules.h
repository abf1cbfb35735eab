#pragma once

#include "EngineState.h"

// The conversion rules, one byte at a time: Step is right for any byte in
// any state. The byte-rules mode runs every byte through it; the fast paths
// (FastPaths.h) hand it each byte they leave. Internal to the engine.
class ByteRules : public EngineState {
protected:
    using EngineState::EngineState;
    ~ByteRules() = default;

    // Every byte of [p, end) through Step, until a write fails.
    void FeedByteByByte(const char* p, const char* end);
    // One byte through the rules.
    void Step(unsigned char c);
    // A '>' has ended the tag: its declaration and rule take effect.
    void EndTag();

private:
    void CollectDeclarationByte(unsigned char c);
    void EndDeclaration();
};
