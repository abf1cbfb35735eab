// Engine throughput on typical and pathological inputs. Pathological inputs
// (runs of '<', of '&', one endless line, every byte value) should stay within
// a small factor of real pages: no input may make the engine crawl.
//
//   engine_bench [--benchmark_filter=...]
//   MORVANE_BENCH_CORPUS=FILE engine_bench    also measures FILE

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "HtmlTextConverter.h"

namespace {

class NullSink : public IByteSink {
public:
    bool Write(const char*, size_t size) override {
        bytes += size;
        return true;
    }
    size_t bytes = 0;
};

constexpr size_t kSize = 16 * 1024 * 1024;

std::string Repeat(const std::string& piece) {
    std::string s;
    s.reserve(kSize + piece.size());
    while (s.size() < kSize)
        s += piece;
    return s;
}

std::string TypicalPage() {
    return Repeat("<tr><td class=\"name\"><a href=\"/docs/item.html\">Item name</a></td>"
                  "<td>Some descriptive text about the item, with a few words &amp; a "
                  "reference.</td></tr>\n<p>Paragraph text that runs on for a while, as "
                  "prose does in documentation pages. It has sentences; it has commas, and "
                  "it ends.</p>\n");
}

std::string AllByteValues() {
    std::string piece;
    for (int i = 0; i < 256; ++i)
        piece += static_cast<char>(i);
    return Repeat(piece);
}

void Run(benchmark::State& state, const std::string& input) {
    NullSink sink;
    for (auto _ : state) {
        HtmlTextConverter converter(sink);
        // Feed in read-sized blocks, as ConvertFile does.
        for (size_t at = 0; at < input.size(); at += 128 * 1024)
            converter.Feed(input.data() + at, std::min<size_t>(128 * 1024, input.size() - at));
        converter.Finish();
    }
    benchmark::DoNotOptimize(sink.bytes);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
}

#define MORVANE_BENCH(name, make)                                                                  \
    void name(benchmark::State& state) {                                                           \
        static const std::string input = make;                                                     \
        Run(state, input);                                                                         \
    }                                                                                              \
    BENCHMARK(name)->Unit(benchmark::kMillisecond)

MORVANE_BENCH(TypicalPage, TypicalPage());
MORVANE_BENCH(PlainText, Repeat("The quick brown fox jumps over the lazy dog. "));
MORVANE_BENCH(Preformatted, "<pre>" + Repeat("  int x = 1;\r\n"));
MORVANE_BENCH(OneTag, "<" + Repeat("a href=\"x\" "));
MORVANE_BENCH(ScriptContent, "<script>" + Repeat("var x = a < b ? 1 : 2;\n"));
MORVANE_BENCH(RepeatedOpen, Repeat("<"));
MORVANE_BENCH(RepeatedAmpersand, Repeat("&"));
MORVANE_BENCH(RepeatedReference, Repeat("&amp;"));
MORVANE_BENCH(RepeatedSpaces, Repeat(" "));
MORVANE_BENCH(OneLongLine, Repeat("word "));
MORVANE_BENCH(AllByteValues, AllByteValues());

void Corpus(benchmark::State& state) {
    static const std::string input = [] {
        std::ifstream in(std::getenv("MORVANE_BENCH_CORPUS"), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }();
    Run(state, input);
}

} // namespace

int main(int argc, char** argv) {
    if (std::getenv("MORVANE_BENCH_CORPUS"))
        benchmark::RegisterBenchmark("Corpus", Corpus)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
