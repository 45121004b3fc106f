// A page's delete of a folder tree 1,000 levels deep (a small file on every
// level), through the "deletefile" action with all its checks (the write room,
// the program's secret files in the whole tree, the delete from descriptors),
// against a plain recursive delete of the same tree (QDir::removeRecursively),
// measured in the same run; the tree is made anew, untimed, before each
// delete. Prints the ratio. The program's secret files include a pattern in
// the save folder, so that each entry of the tree is judged against it.
#include "RatioReporter.h"

#include "action/ActionHost.h"
#include "action/ActionManager.h"
#include "jovTools/values/jovPageAccess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kDepth = 1000;

class BenchHost : public vornik::ActionHost
{
public:
    ZylModel::VisibleModel *getModel(const jovTools::jovString &) override { return nullptr; }
    void resetTimeout() override {}
    void stopSimulation(ZylModel::VisibleModel *) override {}
    bool inDevMode() const override { return false; }
    jovTools::jovString getBaseDir() const override { return jovTools::jovString(); }
    jovTools::jovString getSaveDir() const override { return saveDir; }
    jovTools::jovString getTempDir() const override { return jovTools::jovString(); }
    void recordAction(vornik::Action *) override {}
    jovTools::jovString saveDir;
};

struct Fixture
{
    Fixture()
    {
        save = QDir(dir.path()).canonicalPath() + "/save";
        QDir().mkpath(save);
        host.saveDir = jovTools::jovString(save);
        vornik::ActionManager::setHost(&host);
        vornik::ActionManager::Init();
        const jovTools::jovString saveFolder(save);
        jovTools::pageaccess::addSecretFiles("bench sign-ins", [saveFolder] { return saveFolder; }, "**/*.cred");
    }
    QTemporaryDir dir;
    QString save;
    BenchHost host;
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

// The tree, made from descriptors: one folder and one small file a level.
QString makeDeepTree()
{
    const QString top = fixture().save + "/deep";
    int folder = ::open(QFile::encodeName(fixture().save).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int level = 0; level < kDepth && folder >= 0; ++level) {
        const char *name = level == 0 ? "deep" : "d";
        ::mkdirat(folder, name, 0755);
        const int file = ::openat(folder, "note.txt", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (file >= 0) {
            if (::write(file, "note", 4) != 4)
                std::fprintf(stderr, "note not written\n");
            ::close(file);
        }
        const int next = ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(folder);
        folder = next;
    }
    if (folder >= 0)
        ::close(folder);
    return top;
}

void BM_PageDelete(benchmark::State &state)
{
    const jovTools::jovString action = jovTools::jovString("action=deletefile*file=") + fixture().save + "/deep";
    for (auto _ : state) {
        state.PauseTiming();
        const QString top = makeDeepTree();
        state.ResumeTiming();
        const int result = vornik::ActionManager::PerformAction(action, nullptr, false, vornik::ActionOrigin::Page);
        benchmark::DoNotOptimize(result);
        state.PauseTiming();
        if (result != 0 || QFile::exists(top)) {
            state.SkipWithError("the page's delete failed");
            break;
        }
        state.ResumeTiming();
    }
}

void BM_PageDelete_Reference(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QString top = makeDeepTree();
        state.ResumeTiming();
        const bool removed = QDir(top).removeRecursively();
        benchmark::DoNotOptimize(removed);
    }
}

BENCHMARK(BM_PageDelete)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageDelete_Reference)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The plain delete holds a descriptor for every level it is in.
    rlimit files {};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    return benchratio::runWithRatios(argc, argv, {{"page_delete", "BM_PageDelete", "BM_PageDelete_Reference"}});
}
