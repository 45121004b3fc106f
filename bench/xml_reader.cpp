// Cost of reading a large model-like file with the own reader, against Qt's
// stream reader building an equivalent tree in the same run. The program
// fails when the own reader costs more than 1.5 times the reference.
#include "jovTools/xml/jovXMLDocument.h"
#include "jovTools/xml/jovXMLElement.h"

#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// About 10 MB in the program's own layout: one element per line, tab
// indentation, attributes, comments, entities and escaped line breaks.
QByteArray makeModelText(int targetSize)
{
    QByteArray text;
    // The loop checks the size only before starting a site, so the text can pass the target by
    // most of a site, roughly 2 KB, plus the closing tags. The extra 4096 bytes cover that without
    // another reallocation.
    text.reserve(targetSize + 4096);
    text.append("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n");
    text.append("<!-- generated model for the reader benchmark -->\n");
    text.append("<ZylTumbalModel name=\"Bench &amp; pond\" version=\"2\">\n");
    text.append("\t<Sites>\n");
    for (int site = 0; text.size() < targetSize; ++site) {
        const QByteArray id = QByteArray::number(site);
        text.append("\t\t<Site id=\"" + id + "\" kind=\"pond\">\n");
        text.append("\t\t\t<Name>Site " + id + "</Name>\n");
        // The remainder keeps widths between 100.5 and 136.5; site 40 gives 40 % 37 = 3 and so
        // 103.5.
        text.append("\t\t\t<Width>" + QByteArray::number(100 + site % 37) + ".5</Width>\n");
        // The doubled backslash puts a backslash and the letter n into the file, not a line break.
        // Turning that pair into a real line break is part of the reading work, and readWithQt()
        // does it too.
        text.append("\t\t\t<Description>Shallow &amp; warm\\nwith reeds &lt;2 m&gt;</Description>\n");
        text.append("\t\t\t<!-- species living here -->\n");
        for (int sp = 0; sp < 4; ++sp) {
            text.append("\t\t\t<Species id=\"s" + QByteArray::number(sp) + "\">\n");
            text.append("\t\t\t\t<Count>" + QByteArray::number(site * 7 + sp) + "</Count>\n");
            text.append("\t\t\t\t<Traits>\n");
            for (int t = 0; t < 3; ++t) {
                text.append("\t\t\t\t\t<Trait name=\"t" + QByteArray::number(t) + "\">\n");
                text.append("\t\t\t\t\t\t<Value>0." + QByteArray::number(site % 1000 + t) + "</Value>\n");
                text.append("\t\t\t\t\t\t<Heritable>true</Heritable>\n");
                text.append("\t\t\t\t\t\t<Label/>\n");
                text.append("\t\t\t\t\t</Trait>\n");
            }
            text.append("\t\t\t\t</Traits>\n");
            text.append("\t\t\t</Species>\n");
        }
        text.append("\t\t</Site>\n");
    }
    text.append("\t</Sites>\n");
    text.append("</ZylTumbalModel>\n");
    return text;
}

// The temporary directory deletes itself with its contents when this object is destroyed, so the
// object must live as long as anything reads the path. If the file cannot be opened for writing,
// the path names no file and the reference benchmark reports an error.
struct BenchFile
{
    QTemporaryDir dir;
    QString path;
    BenchFile()
    {
        path = dir.filePath("model.xml");
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(makeModelText(10 * 1024 * 1024));
    }
};

const BenchFile &benchFile()
{
    // Built on the first call and kept until the program ends, so both benchmarks read the same
    // file.
    static BenchFile file;
    return file;
}

// The reference tree: what the own reader keeps of an element.
struct Node
{
    QString name;
    QString value;
    std::vector<std::pair<QString, QString>> attributes;
    std::vector<std::unique_ptr<Node>> children;
};

// Builds the tree in one pass. The open vector is the stack of elements not yet closed; its last
// entry receives new children and text, and an empty stack means the node goes into roots. For the
// generated file, roots ends up with two nodes: the leading comment and the model element.
std::vector<std::unique_ptr<Node>> readWithQt(const QString &path, bool *ok)
{
    std::vector<std::unique_ptr<Node>> roots;
    QFile file(path);
    *ok = file.open(QIODevice::ReadOnly);
    if (!*ok)
        return roots;
    QXmlStreamReader reader(&file);
    std::vector<Node *> open;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            auto node = std::make_unique<Node>();
            node->name = reader.name().toString();
            for (const QXmlStreamAttribute &attribute : reader.attributes())
                node->attributes.emplace_back(attribute.name().toString(), attribute.value().toString());
            // Taken before the move, which leaves node empty. The pointer stays valid because the
            // nodes live on the heap: a growing children vector moves only the owning pointers.
            Node *raw = node.get();
            (open.empty() ? roots : open.back()->children).push_back(std::move(node));
            open.push_back(raw);
            break;
        }
        case QXmlStreamReader::EndElement:
            // The stream reader reports an end only for a start it has already reported, so the
            // stack is not empty here.
            open.pop_back();
            break;
        case QXmlStreamReader::Characters:
            // Skips the line breaks and tabs between elements, which would otherwise become part
            // of each parent's value. Text is appended because a child or comment can split an
            // element's text into several pieces.
            if (!open.empty() && !reader.isWhitespace())
                open.back()->value += reader.text().toString().replace(QLatin1String("\\n"), QLatin1String("\n"));
            break;
        case QXmlStreamReader::Comment: {
            // A comment becomes a leaf with its text in name. It is not pushed onto the stack,
            // since no end event follows it.
            auto node = std::make_unique<Node>();
            node->name = reader.text().toString();
            (open.empty() ? roots : open.back()->children).push_back(std::move(node));
            break;
        }
        default:
            break;
        }
    }
    *ok = !reader.hasError();
    return roots;
}

// The path is converted before the loop and so is not timed. The document is local to the loop
// body, so freeing the tree is timed along with reading it, just as roots is freed within each
// iteration of the reference.
void BM_ReadModel(benchmark::State &state)
{
    const jovTools::jovString path(benchFile().path);
    for (auto _ : state) {
        jovTools::jovXMLDocument document;
        if (!document.loadDocument(path, false, jovTools::jovString()))
            state.SkipWithError("the own reader failed");
        benchmark::DoNotOptimize(document.getFirstNonCommentElement());
    }
    // Total bytes over all iterations, from which the library reports a throughput.
    state.SetBytesProcessed(int64_t(state.iterations()) * QFile(benchFile().path).size());
}

void BM_ReadModel_Reference(benchmark::State &state)
{
    for (auto _ : state) {
        bool ok = false;
        auto roots = readWithQt(benchFile().path, &ok);
        if (!ok)
            state.SkipWithError("the reference reader failed");
        benchmark::DoNotOptimize(roots.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * QFile(benchFile().path).size());
}

// Both use the same time unit, which main() relies on when it divides one adjusted time by the
// other.
BENCHMARK(BM_ReadModel)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_ReadModel_Reference)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// Prints to the console as usual and also keeps each benchmark's time, so that main() can compare
// the two after the run.
class CollectingReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> realTimes;
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            const std::string name = run.benchmark_name();
            // The library appends settings to the name, such as "/min_time:3.000". Cutting at the
            // first slash leaves "BM_ReadModel", the key main() looks up; a name without a slash
            // is kept whole. A later run with the same key replaces the earlier time.
            realTimes[name.substr(0, name.find('/'))] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchFile(); // generate the file before timing
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const auto own = reporter.realTimes.find("BM_ReadModel");
    const auto ref = reporter.realTimes.find("BM_ReadModel_Reference");
    // Without both times there is nothing to compare, so the program exits with success. The last
    // condition also keeps the division below from dividing by zero.
    if (own == reporter.realTimes.end() || ref == reporter.realTimes.end() || ref->second <= 0.0)
        return 0; // filtered out
    const double limit = 1.5;
    const double ratio = own->second / ref->second;
    const bool ok = ratio <= limit;
    std::printf("%-20s %.2fx reference (limit %.1fx) %s\n", "BM_ReadModel", ratio, limit, ok ? "ok" : "TOO SLOW");
    // The exit code carries the verdict to a calling script. With 12 ms against 10 ms the ratio is
    // 1.2 and the code 0; with 16 ms it is 1.6 and the code 1. Exactly 1.5 still passes.
    return ok ? 0 : 1;
}
