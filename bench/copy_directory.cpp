// Cost of the chapter tools' folder copy (name patterns, log, per-file
// exclude test) on a tree of 5,000 small files in 50 folders, against a
// plain recursive directory walk that copies every file, measured in the
// same run. The copy logs to standard output, which is sent to the null
// device while it runs. The program fails when the copy costs more than 1.5
// times the plain walk.
#include "author/prepare/PrepareChapter.h"
#include "jovTools/files/jovConsoleOutputStream.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <map>
#include <string>
#include <unistd.h>

namespace {

const int kTopFolders = 10;
const int kSubFoldersEach = 4; // 10 top folders and 40 below them: 50 folders
const int kFilesPerFolder = 100;

struct BenchTree
{
    QTemporaryDir dir;
    QString source;
    QString destination;
    BenchTree()
    {
        source = dir.path() + "/common";
        destination = dir.path() + "/module";
        const QByteArray text(300, 'x');
        for (int top = 0; top < kTopFolders; ++top) {
            const QString topFolder = source + QStringLiteral("/folder%1").arg(top);
            QStringList folders{topFolder};
            for (int sub = 0; sub < kSubFoldersEach; ++sub)
                folders << topFolder + QStringLiteral("/sub%1").arg(sub);
            for (const QString &folder : folders) {
                QDir().mkpath(folder);
                for (int i = 0; i < kFilesPerFolder; ++i) {
                    QFile file(folder + QStringLiteral("/file%1.txt").arg(i));
                    if (file.open(QIODevice::WriteOnly))
                        file.write(text);
                }
            }
        }
    }
};

const BenchTree &benchTree()
{
    static BenchTree tree;
    return tree;
}

// Standard output goes to the null device while the copies run.
class QuietStdout
{
public:
    QuietStdout()
    {
        std::fflush(stdout);
        saved = dup(1);
        const int null = ::open("/dev/null", O_WRONLY);
        dup2(null, 1);
        ::close(null);
    }
    ~QuietStdout()
    {
        std::fflush(stdout);
        dup2(saved, 1);
        ::close(saved);
    }

private:
    int saved;
};

void removeDestination(benchmark::State &state, const BenchTree &tree)
{
    state.PauseTiming();
    QDir(tree.destination).removeRecursively();
    state.ResumeTiming();
}

void BM_CopyDirectory(benchmark::State &state)
{
    const BenchTree &tree = benchTree();
    const jovTools::jovString source(tree.source);
    const jovTools::jovString destination(tree.destination);
    for (auto _ : state) {
        removeDestination(state, tree);
        bool copied = false;
        {
            QuietStdout quiet;
            jovTools::jovConsoleOutputStream log;
            copied = vornik::PrepareChapter::copyDirectory(source, destination, "*.*", "*.svn,*js/lib/MathJax*", false,
                                                           true, true, &log);
        }
        benchmark::DoNotOptimize(copied);
    }
    QDir(tree.destination).removeRecursively();
}

// The plain walk: every file below the source, its folder made as needed.
void BM_CopyDirectory_Reference(benchmark::State &state)
{
    const BenchTree &tree = benchTree();
    for (auto _ : state) {
        removeDestination(state, tree);
        int copied = 0;
        QDir().mkpath(tree.destination);
        const QDir source(tree.source);
        QDirIterator it(tree.source, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString target = tree.destination + QLatin1Char('/') + source.relativeFilePath(path);
            if (it.fileInfo().isDir())
                QDir().mkpath(target);
            else if (QFile::copy(path, target))
                ++copied;
        }
        benchmark::DoNotOptimize(copied);
    }
    QDir(tree.destination).removeRecursively();
}

BENCHMARK(BM_CopyDirectory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyDirectory_Reference)->Unit(benchmark::kMillisecond);

class CollectingReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> cpuTimes;
    // The time of the benchmark of that name, whatever settings its run name adds.
    std::map<std::string, double>::const_iterator find(const std::string &name) const
    {
        for (auto it = cpuTimes.begin(); it != cpuTimes.end(); ++it) {
            if (it->first == name || it->first.rfind(name + "/", 0) == 0)
                return it;
        }
        return cpuTimes.end();
    }
    void ReportRuns(const std::vector<Run> &runs) override
    {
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

    const auto own = reporter.find("BM_CopyDirectory");
    const auto ref = reporter.find("BM_CopyDirectory_Reference");
    if (own == reporter.cpuTimes.end() || ref == reporter.cpuTimes.end() || ref->second <= 0.0)
        return 0; // filtered out
    const double limit = 1.5;
    const double ratio = own->second / ref->second;
    std::printf("ratio copy_dir: %.2f (limit %.1f) %s\n", ratio, limit, ratio <= limit ? "ok" : "TOO SLOW");
    return ratio <= limit ? 0 : 1;
}
