// The instruction tools must survive any instruction source: the splitter
// cuts it into pages and writes its lists, the navigation injector reads the
// lists and pages back and writes each section's menu into the pages, and the
// link stripper rewrites every page. Whatever the tags name, nothing is
// written outside the module folder.
//
// Run: build-fuzz/fuzz/fuzz_instruction_pages -close_fd_mask=1 -max_total_time=60 <work corpus>
// (an empty work corpus is seeded with the instruction sources of the tests' chapter).
#include "FuzzSeeds.h"

#include "author/split/InstructionsSplitter.h"
#include "author/tools/HtmlLinkStripper.h"
#include "author/tools/NavInjector.h"

#include "jovTools/text/jovString.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

QTemporaryDir &workFolder()
{
    static QTemporaryDir *folder = new QTemporaryDir;
    return *folder;
}

const char *const kTemplate = "labs/common/templates/SectionNavMenu.html";

// Every file and folder below the work folder, outside the module.
QStringList outsideModule(const QString &work, const QString &module)
{
    QStringList found;
    QDirIterator it(work, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path != module && !path.startsWith(module + QLatin1Char('/')))
            found << QDir(work).relativeFilePath(path);
    }
    found.sort();
    return found;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(quiet);
    fuzzseeds::seedFromSources(*argc, *argv,
                               {"tests/fixtures/author/reed_marsh/instructions_source/instructions.html",
                                "tests/fixtures/author/reed_marsh/instructions_source/definitions.html",
                                "tests/fixtures/author/reed_marsh/instructions_source/extensions.html",
                                "tests/fixtures/author/reed_marsh/instructions_source/hints.html",
                                "tests/fixtures/author/reed_marsh/instructions_source/references.html"});
    const QString work = workFolder().path();
    QDir().mkpath(work + "/labs/common/templates");
    QFile::copy(fuzzseeds::sourcePath(kTemplate), work + "/" + kTemplate);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString work = workFolder().path();
    const QString module = work + QStringLiteral("/labs/m");
    QDir(module).removeRecursively();
    QDir().mkpath(module + QStringLiteral("/instructions_source"));
    {
        QFile source(module + QStringLiteral("/instructions_source/instructions.html"));
        if (!source.open(QIODevice::WriteOnly))
            return 0;
        source.write(reinterpret_cast<const char *>(data), qint64(size));
    }

    std::vector<jovTools::jovString> tagMaps;
    vornik::InstructionsSplitter splitter(nullptr, false);
    splitter.split(jovTools::jovString(module), jovTools::jovString("instructions"),
                   jovTools::jovString("instructions"), &tagMaps, false);

    vornik::NavInjector injector;
    injector.injectNavigationForLab(module);

    vornik::HtmlLinkStripper stripper;
    const QDir pages(module + QStringLiteral("/instructions"));
    for (const QString &page : pages.entryList({QStringLiteral("*.html")}, QDir::Files))
        stripper.stripHtmlLinks(jovTools::jovString(pages.filePath(page)), nullptr);

    static const QStringList expected = {QStringLiteral("labs"), QStringLiteral("labs/common"),
                                         QStringLiteral("labs/common/templates"), QString::fromLatin1(kTemplate)};
    if (outsideModule(work, module) != expected)
        __builtin_trap(); // something was written outside the module folder
    return 0;
}
