// Cost of splitting a long instruction source into its pages, against a plain
// pass that reads the same file and writes the same page files by cutting it
// at the tag comments, measured in the same run. The source has 300 pages in
// 12 sections, 30 lines a page, with a few placeholders and "$tag$" links on
// each page. The program fails when the split costs more than ten times the
// plain pass.
#include "author/split/InstructionsSplitter.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

// 12 sections of 25 pages make the 300 pages.
const int kSections = 12;
const int kPagesPerSection = 25;
const int kLinesPerPage = 30;

// Section 3, page 7 gives "s3p7". The letter between the numbers keeps tags unique: 1 and 11 give
// "s1p11", 11 and 1 give "s11p1".
QByteArray pageTag(int section, int page)
{
    return "s" + QByteArray::number(section) + "p" + QByteArray::number(page);
}

// Each tag comment stands on a line of its own, as do the body tags, because the reference pass
// works line by line.
QByteArray makeSource()
{
    QByteArray text;
    text += "<!DOCTYPE html>\n<html>\n<head>\n\t<meta charset=\"utf-8\">\n\t<title>Ponds</title>\n"
            "\t<link rel=\"stylesheet\" href=\"../css/lab.css\" />\n</head>\n<body>\n";
    for (int section = 0; section < kSections; ++section) {
        for (int page = 0; page < kPagesPerSection; ++page) {
            if (page == 0)
                text += "<!-- SECTION " + pageTag(section, page) + " Section " + QByteArray::number(section) + " -->\n";
            else
                text += "<!-- PAGE " + pageTag(section, page) + " -->\n";
            // Starts at 1 because the tag comment counts as the page's first line; 29 lines follow
            // it.
            for (int line = 1; line < kLinesPerPage; ++line) {
                switch (line) {
                case 3:
                    text += "\t<p>Page $PAGE_INDEX_IN_SECTION$ of $PAGES_IN_SECTION$ in $SECTION_SHORT_TITLE$.</p>\n";
                    break;
                case 12:
                    // The remainders keep the link on an existing page: s11p20 points to section
                    // 14 % 12 = 2 and page 27 % 25 = 2, so s2p2.
                    text += "\t<p>See <a href=\"$" + pageTag((section + 3) % kSections, (page + 7) % kPagesPerSection)
                            + "$\">the related page</a> and the section start $" + pageTag(section, 0) + "$.</p>\n";
                    break;
                case 27:
                    text += "\t<p><a href=\"$PREVIOUS_PAGE$\">Back</a> <a href=\"$NEXT_PAGE$\">Next</a></p>\n";
                    break;
                default:
                    text += "\t<p>Duckweed fronds float on the surface and bud off new fronds (line "
                            + QByteArray::number(line) + ") while the snails graze below.</p>\n";
                }
            }
        }
    }
    text += "</body>\n</html>\n";
    return text;
}

// Holds the source in a temporary directory, which is removed with everything written below it
// when this object is destroyed.
struct BenchModule
{
    QTemporaryDir dir;
    QString module;
    QString source;
    BenchModule()
    {
        module = dir.path() + "/mod";
        // Creates the missing parent folder as well; opening a file for writing would not create
        // either.
        QDir().mkpath(module + "/instructions_source");
        source = module + "/instructions_source/instructions.html";
        QFile file(source);
        if (file.open(QIODevice::WriteOnly))
            file.write(makeSource());
    }
};

const BenchModule &benchModule()
{
    static BenchModule module;
    return module;
}

void BM_Split(benchmark::State &state)
{
    const BenchModule &bench = benchModule();
    const jovTools::jovString module(bench.module);
    for (auto _ : state) {
        // A new splitter in each round, so nothing held in the object carries over and its
        // construction is part of the measured cost.
        vornik::InstructionsSplitter splitter(nullptr, false);
        splitter.split(module, "instructions", "instructions", nullptr, false);
        benchmark::DoNotOptimize(splitter.pageFiles().size());
    }
}

// The plain pass: the head up to the body tag, then a new file at every
// SECTION or PAGE comment, named by the tag's first word.
void BM_Split_Reference(benchmark::State &state)
{
    const BenchModule &bench = benchModule();
    const QString out = bench.module + "/plain";
    // Done once before timing, since the page files cannot be opened without their folder.
    QDir().mkpath(out);
    for (auto _ : state) {
        QFile in(bench.source);
        if (!in.open(QIODevice::ReadOnly))
            state.SkipWithError("source missing");
        QByteArray head;
        bool inBody = false;
        std::unique_ptr<QFile> page;
        int pages = 0;
        while (!in.atEnd()) {
            QByteArray line = in.readLine();
            // Collects the head up to and including the body line, to be repeated at the start of
            // every page.
            if (!inBody) {
                head += line;
                inBody = line.startsWith("<body");
                continue;
            }
            // The source's own ending is not copied, because each page gets one written
            // separately.
            if (line.startsWith("</body>"))
                break;
            const int tag = line.indexOf("<!-- ");
            // The opening "<!-- " is 5 characters long, so the keyword must start right at tag +
            // 5. Other comments are treated as page text.
            if (tag >= 0 && (line.indexOf("SECTION ", tag) == tag + 5 || line.indexOf("PAGE ", tag) == tag + 5)) {
                if (page)
                    page->write("\n</body>\n</html>\n");
                // In "<!-- SECTION s2p0 Section 2 -->" the search from 5 finds the space at 12, so
                // the name runs from 13 up to the space at 17: "s2p0".
                const int nameStart = line.indexOf(' ', tag + 5) + 1;
                int nameEnd = line.indexOf(' ', nameStart);
                // Replacing the pointer destroys the previous file object, which closes that page;
                // its ending therefore has to be written before this.
                page = std::make_unique<QFile>(out + "/" + QString::fromUtf8(line.mid(nameStart, nameEnd - nameStart))
                                               + ".html");
                // Truncating discards the page left by the previous round.
                page->open(QIODevice::WriteOnly | QIODevice::Truncate);
                page->write(head);
                ++pages;
                continue;
            }
            // No page is open before the first tag, so text between the body line and that tag is
            // dropped.
            if (page)
                page->write(line);
        }
        // The last page has no following tag to end it.
        if (page)
            page->write("\n</body>\n</html>\n");
        benchmark::DoNotOptimize(pages);
    }
}

BENCHMARK(BM_Split)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Split_Reference)->Unit(benchmark::kMillisecond);

// Keeps the CPU times by benchmark name for main() to compare, and still prints the usual console
// report through the base class.
class CollectingReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> cpuTimes;
    void ReportRuns(const std::vector<Run> &runs) override
    {
        // The time is per iteration, in the benchmark's own unit. Both benchmarks use
        // milliseconds, so the quotient is a pure ratio; a later run of the same name replaces the
        // earlier value.
        for (const Run &run : runs)
            cpuTimes[run.benchmark_name()] = run.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto own = reporter.cpuTimes.find("BM_Split");
    const auto ref = reporter.cpuTimes.find("BM_Split_Reference");
    // Also guards the division below against a zero reference time. Without a comparison the
    // program counts as successful.
    if (own == reporter.cpuTimes.end() || ref == reporter.cpuTimes.end() || ref->second <= 0.0)
        return 0; // filtered out
    const double limit = 10.0;
    const double ratio = own->second / ref->second;
    std::printf("ratio split: %.2f (limit %.1f) %s\n", ratio, limit, ratio <= limit ? "ok" : "TOO SLOW");
    // The exit code carries the verdict to a calling script: a ratio of exactly 10 still passes.
    return ratio <= limit ? 0 : 1;
}
