// Engine throughput on typical and pathological inputs. Pathological inputs
// (runs of '<', of '&', references, one endless line, runs of spaces, every
// byte value, script content) should stay at least half as fast as typical
// pages: no input may make the engine crawl.
//
//   engine_bench [--summary_only] [--benchmark_filter=...] [other Google Benchmark flags]
//   MORVANE_BENCH_CORPUS=FILE engine_bench    also measures FILE, read into memory,
//                                             with each instruction set the
//                                             processor has (Corpus is the best)
//   engine_bench --write_inputs=DIR           writes the inputs as DIR/NAME.html
//
// After Google Benchmark's own table, a summary gives each input in MB/s
// (10^6 bytes per second of CPU time; the median when --benchmark_repetitions
// is given) and as a fraction of the TypicalPage input and of the corpus.
// --summary_only prints the summary alone.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "HtmlTextConverter.h"
#include "Simd.h"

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

// Words between runs of 2 to 9 spaces: every run stops the text scanner and
// has to be collapsed, unlike one endless run of spaces.
std::string SpaceRuns() {
    std::string piece;
    for (int spaces = 2; spaces < 10; ++spaces)
        piece += "word" + std::string(static_cast<size_t>(spaces), ' ');
    return Repeat(piece);
}

void Run(benchmark::State& state, const std::string& input, const ConverterOptions& options = {}) {
    NullSink sink;
    for (auto _ : state) {
        HtmlTextConverter converter(sink, options);
        // Feed in read-sized blocks, as ConvertFile does.
        for (size_t at = 0; at < input.size(); at += 128 * 1024)
            converter.Feed(input.data() + at, std::min<size_t>(128 * 1024, input.size() - at));
        converter.Finish();
    }
    benchmark::DoNotOptimize(sink.bytes);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
}

// The inputs, in the order they are reported. Each is made on first use.
struct Input {
    const char* name;
    std::string (*make)();
};

const Input kInputs[] = {
    {"TypicalPage", TypicalPage},
    {"PlainText", [] { return Repeat("The quick brown fox jumps over the lazy dog. "); }},
    {"Preformatted", [] { return "<pre>" + Repeat("  int x = 1;\r\n"); }},
    {"OneTag", [] { return "<" + Repeat("a href=\"x\" "); }},
    {"ShortTags", [] { return Repeat("<b>x</b> <i>y</i>\n"); }},
    {"ScriptContent", [] { return "<script>" + Repeat("var x = a < b ? 1 : 2;\n"); }},
    {"RepeatedOpen", [] { return Repeat("<"); }},
    {"RepeatedAmpersand", [] { return Repeat("&"); }},
    {"RepeatedReference", [] { return Repeat("&amp;"); }},
    {"RepeatedSpaces", [] { return Repeat(" "); }},
    {"SpaceRuns", SpaceRuns},
    {"OneLongLine", [] { return Repeat("word "); }},
    {"ShortLines", [] { return Repeat("a line\r\n"); }},
    {"AllByteValues", AllByteValues},
};
constexpr size_t kInputCount = sizeof kInputs / sizeof kInputs[0];

const std::string& InputData(size_t index) {
    static std::string made[kInputCount];
    if (made[index].empty())
        made[index] = kInputs[index].make();
    return made[index];
}

// Writes every input to DIR/NAME.html, for timing whole programs on them.
bool WriteInputs(const std::string& dir) {
    for (size_t i = 0; i < kInputCount; ++i) {
        std::string path = dir + "/" + kInputs[i].name + ".html";
        std::ofstream out(path, std::ios::binary);
        const std::string& data = InputData(i);
        out.write(data.data(), static_cast<std::streamsize>(data.size()));
        out.close();
        if (!out) {
            std::fprintf(stderr, "engine_bench: cannot write %s\n", path.c_str());
            return false;
        }
    }
    return true;
}

std::string* corpusPath = nullptr;

void Corpus(benchmark::State& state, InstructionSet set) {
    static const std::string input = [] {
        std::ifstream in(*corpusPath, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }();
    if (input.empty()) {
        state.SkipWithError("the corpus file is missing or empty");
        for (auto _ : state) {
        }
        return;
    }
    ConverterOptions options;
    options.instructionSet = set;
    Run(state, input, options);
}

// Keeps Google Benchmark's table (unless told not to) and notes each input's
// rate: the median of the repetitions, or the single run.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    // No colours: the table often goes to a file or through a pipe.
    explicit SummaryReporter(bool quiet) : ConsoleReporter(OO_Tabular), m_quiet(quiet) {
        if (quiet)
            SetOutputStream(&m_discard);
    }

    bool ReportContext(const Context& context) override {
        return m_quiet || ConsoleReporter::ReportContext(context);
    }

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const std::string& name = run.run_name.function_name;
            if (run.error_occurred) {
                m_errors[name] = run.error_message;
                continue;
            }
            bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            auto rate = run.counters.find("bytes_per_second");
            if ((single || median) && rate != run.counters.end()) {
                if (m_rates.find(name) == m_rates.end())
                    m_order.push_back(name);
                m_rates[name] = rate->second.value;
            }
        }
    }

    void PrintSummary() const {
        double typical = Rate("TypicalPage"), corpus = Rate("Corpus");
        std::printf("%-20s %9s %14s %9s\n", "input", "MB/s", "x TypicalPage", "x Corpus");
        for (const std::string& name : m_order) {
            double rate = Rate(name);
            std::printf("%-20s %9.0f", name.c_str(), rate / 1e6);
            PrintFraction(rate, typical, 14);
            PrintFraction(rate, corpus, 9);
            // Below half the speed of typical pages is a crawl worth fixing.
            if ((typical > 0 && rate < typical / 2) || (corpus > 0 && rate < corpus / 2))
                std::printf("   below half of typical");
            std::printf("\n");
        }
        for (const auto& error : m_errors)
            std::printf("%-20s failed: %s\n", error.first.c_str(), error.second.c_str());
    }

    bool Failed() const { return !m_errors.empty(); }

private:
    double Rate(const std::string& name) const {
        auto it = m_rates.find(name);
        return it == m_rates.end() ? 0 : it->second;
    }

    static void PrintFraction(double rate, double base, int width) {
        if (base > 0)
            std::printf(" %*.2f", width, rate / base);
        else
            std::printf(" %*s", width, "-");
    }

    bool m_quiet;
    std::ostringstream m_discard;
    std::vector<std::string> m_order;
    std::map<std::string, double> m_rates;
    std::map<std::string, std::string> m_errors;
};

} // namespace

int main(int argc, char** argv) {
    bool summaryOnly = false;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::strcmp(argv[i], "--summary_only") == 0)
            summaryOnly = true;
        else
            args.push_back(argv[i]);
    }
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);

    for (char* arg : args) {
        const char kWrite[] = "--write_inputs=";
        if (arg && std::strncmp(arg, kWrite, sizeof kWrite - 1) == 0)
            return WriteInputs(arg + sizeof kWrite - 1) ? 0 : 1;
    }

    for (size_t i = 0; i < kInputCount; ++i)
        benchmark::RegisterBenchmark(kInputs[i].name, [i](benchmark::State& state) {
            Run(state, InputData(i));
        })->Unit(benchmark::kMillisecond);
    std::string path;
    if (const char* env = std::getenv("MORVANE_BENCH_CORPUS")) {
        path = env;
        corpusPath = &path;
        const InstructionSet best = simd::ProcessorInstructionSet();
        benchmark::RegisterBenchmark("Corpus", Corpus, best)->Unit(benchmark::kMillisecond);
        // The same with the instruction sets below the best, as processors
        // without the later ones run it.
        const std::pair<InstructionSet, const char*> sets[] = {
            {InstructionSet::Avx2, "Corpus-AVX2"},
            {InstructionSet::Ssse3, "Corpus-SSSE3"},
            {InstructionSet::Sse2, "Corpus-SSE2"},
        };
        for (const auto& set : sets)
            if (set.first < best)
                benchmark::RegisterBenchmark(set.second, Corpus, set.first)
                    ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 2;
    SummaryReporter reporter(summaryOnly);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (!summaryOnly)
        std::printf("\n");
    reporter.PrintSummary();
    return reporter.Failed() ? 1 : 0;
}
