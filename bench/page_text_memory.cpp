// The first question a start asks the memory of a page's clipboard texts
// (a paste, a page's copy) reads the whole memory file: a memory of 200,000
// texts against one of 20,000, in the same run. Prints the ratio of the
// fastest repetitions (target at most 25; in proportion to the texts it is 10).
#include "RatioReporter.h"

#include "jovTools/files/jovPageTextMemory.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <random>

namespace {

namespace pagefiles = jovTools::pagefiles;

const char *const kFirstText = "the first page text";

// Points the memory at the place; what it knew is forgotten, as at a start.
void startOn(const QString &place)
{
    pagefiles::setPageTextMemory([place] { return jovTools::jovString(place); });
    pagefiles::rereadPageTextMemory();
}

struct Memories
{
    QTemporaryDir dir;
    QString small;
    QString large;
    Memories() : small(make("small", 20000)), large(make("large", 200000)) {}

    // A memory of that many texts: the program makes it with its first text,
    // the others are added at its end as other starts add theirs (digests in
    // no order).
    QString make(const char *name, int texts)
    {
        const QString place = QDir(dir.path()).filePath(QString::fromLatin1(name) + "/settings.pagetexts");
        startOn(place);
        pagefiles::rememberPageText(kFirstText);
        std::mt19937_64 random{quint64(texts)};
        QByteArray lines;
        lines.reserve((texts - 1) * 17);
        for (int i = 1; i < texts; ++i)
            lines += QByteArray::number(quint64(random()), 16).rightJustified(16, '0') + '\n';
        QFile file(place);
        if (!file.open(QIODevice::Append) || file.write(lines) != lines.size())
            return QString();
        return place;
    }
};

Memories &memories()
{
    static Memories made;
    return made;
}

void firstQuestion(benchmark::State &state, const QString &place)
{
    if (place.isEmpty()) {
        state.SkipWithError("the memory could not be made");
        return;
    }
    for (auto _ : state) {
        startOn(place);
        benchmark::DoNotOptimize(pagefiles::rememberedPageText("the student's text"));
    }
    startOn(place);
    if (!pagefiles::rememberedPageText(kFirstText) || pagefiles::rememberedPageText("the student's text"))
        state.SkipWithError("the memory was not read as made");
    startOn(QString());
}

void BM_FirstQuestion200000Texts(benchmark::State &state)
{
    firstQuestion(state, memories().large);
}

void BM_FirstQuestion20000Texts(benchmark::State &state)
{
    firstQuestion(state, memories().small);
}

constexpr int kRepetitions = 5;

BENCHMARK(BM_FirstQuestion200000Texts)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(BM_FirstQuestion20000Texts)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

} // namespace

int main(int argc, char **argv)
{
    memories(); // the files are made before any timing
    return benchratio::runWithFastestRatios(
        argc, argv, {{"first question, 200,000 texts / 20,000 (target 25)", "BM_FirstQuestion200000Texts",
                      "BM_FirstQuestion20000Texts"}});
}
