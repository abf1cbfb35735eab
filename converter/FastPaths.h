#pragma once

#include "ByteRules.h"
#include "InstructionSet.h"

// The fast paths: the rules of Step applied to runs of bytes in the common
// states, with vector scans; FastPaths.cpp states their conventions. Any
// byte they leave goes to Step. Internal to the engine.
class FastPaths : public ByteRules {
protected:
    FastPaths(IByteSink& sink, const ConverterOptions& options, const EncodingDecision& start);
    ~FastPaths() = default;

    // A chunk through the fast path for each state, and Step for each byte
    // a path hands back, until a write fails.
    void FeedFast(const char* p, const char* end);

private:
    const char* FeedText(const char* p, const char* end);
    const char* FeedPreformatted(const char* p, const char* end);
    const char* FeedTag(const char* p, const char* end);
    const char* FeedSkipped(const char* p, const char* end);
    const char* FeedReference(const char* p, const char* end);
    const char* FastTag(const char* p, const char* end);
    const char* FeedStretches(const char* p, const char* end);
    template <bool kPreformatted, InstructionSet kSet>
    const char* Stretches(const char* p, const char* end);
    template <bool kPreformatted> const char* StretchesSse2(const char* p, const char* end);
    template <bool kPreformatted> const char* StretchesSsse3(const char* p, const char* end);
    template <bool kPreformatted> const char* StretchesAvx2(const char* p, const char* end);
    template <bool kPreformatted> const char* StretchesAvx512(const char* p, const char* end);
    struct TagDecision;
    template <bool kPreformatted> TagDecision DecideTag(const char* tag) const;
    template <bool kPreformatted>
    TagDecision DecideTagCached(const char* tag, uint64_t stopsAfter, uint64_t state);

    const InstructionSet m_instructionSet; // the stretches' code

    // The stretches' recent decisions on what to do with a tag, by its
    // start and the state (DecideTagCached): pages repeat the same few tags.
    // Tags decided by their first 7 bytes or fewer, nearly all, have a word
    // for key and decision: the bytes in its low 56 bits, the state above
    // them, the decision in the top bits. Longer ones ("</section>") have
    // two words for key: the tag's first 8 bytes in `head`; in `rest` its
    // next 4 (bits 0..31) and the state; their decision is kept apart.
    struct TagCache {
        static constexpr unsigned kBits = 8;
        static constexpr uint64_t kMix = 0x9E3779B97F4A7C15u;
        static constexpr unsigned kShortBytes = 7;
        static constexpr unsigned kStateShift[2] = {56, 32};                    // short, long
        static constexpr uint64_t kFilled = 1, kPreformatted = 2, kSettled = 4; // << shift
        static constexpr unsigned kDecisionShift = 59;
        static constexpr uint64_t kShortKey = (uint64_t{1} << kDecisionShift) - 1;
        static constexpr unsigned kRestBytes = 4;
        uint64_t shortSlot[size_t{1} << kBits] = {};
        struct Key {
            uint64_t head = 0;
            uint64_t rest = 0;
        };
        Key key[size_t{1} << kBits] = {};
        unsigned char decision[size_t{1} << kBits] = {};
    };
    TagCache m_tagCache;
};
