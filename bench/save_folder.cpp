// What a save costs beside many files: 300 whole-file saves (each its own
// small file) into a folder of 10,000 other files, against the same 300 into
// an empty folder, measured in the same run; once as the program saves its
// files (SaveFile) and once as a page's writes (pagefiles::writeFile in a
// write scope). Each save writes a temporary beside its file, syncs it and
// renames it over the file. Prints the ratios of the elapsed times (the syncs
// wait on the disk); target at most 2.
#include "RatioReporter.h"

#include "jovTools/files/jovPageFiles.h"
#include "jovTools/files/jovSaveFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace {

constexpr int kOthers = 10000;
constexpr int kSaves = 300;

struct Folders
{
    QTemporaryDir dir;
    QString save; // the save folder of the page writes
    Folders()
    {
        save = QDir(dir.path()).canonicalPath();
        for (const char *name : {"empty", "full", "pageEmpty", "pageFull"})
            QDir().mkpath(save + "/" + name);
        for (const char *name : {"full", "pageFull"}) {
            for (int i = 0; i < kOthers; ++i) {
                QFile file(save + "/" + name + QStringLiteral("/other%1.txt").arg(i, 5, 10, QLatin1Char('0')));
                if (file.open(QIODevice::WriteOnly))
                    file.write("the user's");
            }
        }
    }
    // The names of the saved files, made once.
    std::vector<QString> names(const char *folder) const
    {
        std::vector<QString> paths;
        for (int i = 0; i < kSaves; ++i)
            paths.push_back(save + "/" + folder + QStringLiteral("/note%1.txt").arg(i));
        return paths;
    }
};

Folders &folders()
{
    static Folders f;
    return f;
}

const QByteArray kText("a saved note\n");

void programSaves(benchmark::State &state, const char *folder)
{
    const std::vector<QString> paths = folders().names(folder);
    for (auto _ : state) {
        int saved = 0;
        for (const QString &path : paths) {
            jovTools::SaveFile file(path);
            if (file.open(QIODevice::WriteOnly) && file.write(kText) == kText.size() && file.commit())
                ++saved;
        }
        if (saved != kSaves)
            state.SkipWithError("a save failed");
    }
}

void pageWrites(benchmark::State &state, const char *folder)
{
    namespace pagefiles = jovTools::pagefiles;
    const std::vector<QString> paths = folders().names(folder);
    const pagefiles::WriteScope scope(pagefiles::WriteRoom{jovTools::jovString(folders().save), {}});
    for (auto _ : state) {
        int saved = 0;
        for (const QString &path : paths)
            saved += pagefiles::writeFile(path, kText) ? 1 : 0;
        if (saved != kSaves)
            state.SkipWithError("a write failed");
    }
}

void BM_SaveBesideManyFiles(benchmark::State &state)
{
    programSaves(state, "full");
}

void BM_SaveInEmptyFolder(benchmark::State &state)
{
    programSaves(state, "empty");
}

void BM_PageWriteBesideManyFiles(benchmark::State &state)
{
    pageWrites(state, "pageFull");
}

void BM_PageWriteInEmptyFolder(benchmark::State &state)
{
    pageWrites(state, "pageEmpty");
}

// Each is run five times; the fastest run of each is compared, which keeps
// the ratio steady while other work shares the machine and the disk.
constexpr int kRepetitions = 5;

BENCHMARK(BM_SaveBesideManyFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(kRepetitions);
BENCHMARK(BM_SaveInEmptyFolder)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(kRepetitions);
BENCHMARK(BM_PageWriteBesideManyFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(kRepetitions);
BENCHMARK(BM_PageWriteInEmptyFolder)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(kRepetitions);

} // namespace

int main(int argc, char **argv)
{
    folders(); // the 10,000 files are made before any timing
    return benchratio::runWithFastestRatios(
        argc, argv,
        {{"saves beside 10,000 files (target 2)", "BM_SaveBesideManyFiles", "BM_SaveInEmptyFolder"},
         {"page writes beside 10,000 files (target 2)", "BM_PageWriteBesideManyFiles", "BM_PageWriteInEmptyFolder"}},
        benchratio::Clock::Real);
}
