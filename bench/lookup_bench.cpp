// Cost of the look-ups the engine makes per declaration and per character
// reference: an encoding label, a named reference, and writing one
// character through the system's encoder.
//
//   lookup_bench [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <string_view>

#include "SystemCharacterEncoder.h"
#include "CharacterReferences.h"
#include "Encoding.h"

namespace {

const std::string_view kLabels[] = {"utf-8",     " ISO-8859-1", "Shift_JIS", "windows-1251",
                                    "x-unknown", "gb2312",      "euc-kr",    "koi8-r"};

void LabelLookUp(benchmark::State& state) {
    for (auto _ : state) {
        for (std::string_view label : kLabels) {
            Encoding encoding = Encoding::Utf8;
            benchmark::DoNotOptimize(EncodingFromLabel(label, encoding));
            benchmark::DoNotOptimize(encoding);
        }
    }
    state.SetItemsProcessed(state.iterations() * std::size(kLabels));
}
BENCHMARK(LabelLookUp);

const std::string_view kNames[] = {"eacute", "nbsp",   "rarr", "NotEqualTilde",
                                   "copy",   "hellip", "foo",  "CounterClockwiseContourIntegral"};

void NamedReferenceLookUp(benchmark::State& state) {
    for (auto _ : state) {
        for (std::string_view name : kNames) {
            char32_t points[2];
            benchmark::DoNotOptimize(LookUpNamedReference(name, points));
            benchmark::DoNotOptimize(points);
        }
    }
    state.SetItemsProcessed(state.iterations() * std::size(kNames));
}
BENCHMARK(NamedReferenceLookUp);

// One character per call, as the engine asks; the encoder keeps its
// converters open between calls.
void Encode(benchmark::State& state, Encoding encoding, char32_t codePoint) {
    SystemCharacterEncoder encoder;
    char out[ICharacterEncoder::kMaxBytes];
    for (auto _ : state) {
        benchmark::DoNotOptimize(encoder.Encode(encoding, codePoint, out));
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(Encode, Windows1252, Encoding::Windows1252, char32_t(0xE9));
BENCHMARK_CAPTURE(Encode, Windows1252Unrepresentable, Encoding::Windows1252, char32_t(0x2192));
BENCHMARK_CAPTURE(Encode, ShiftJis, Encoding::ShiftJis, char32_t(0x3042));
BENCHMARK_CAPTURE(Encode, Gb18030FourBytes, Encoding::Gb18030, char32_t(0x1F600));
BENCHMARK_CAPTURE(Encode, Utf8, Encoding::Utf8, char32_t(0xE9));

} // namespace

BENCHMARK_MAIN();
