// Unzipping must survive any archive: it either unpacks every entry or
// changes nothing. Each input is read as an archive file, listed, and
// unpacked into an empty folder. An archive that unpacks lists too; one that
// does not list does not unpack; a failed unpack leaves no folder behind;
// nothing is ever written beside the folder, no link is made, and no file
// holds more bytes than its entry declares.
//
// Run: build-fuzz/fuzz/fuzz_zip_archive -close_fd_mask=1 -max_total_time=60 <work corpus>
// (an empty work corpus is seeded with archives of the tests' fixtures).
#include "FuzzSeeds.h"

#include "jovTools/files/jovZipUtils.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace {

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

QTemporaryDir &workFolder()
{
    static QTemporaryDir *folder = new QTemporaryDir;
    return *folder;
}

QByteArray zipOf(const QString &target)
{
    const QString archive = workFolder().filePath(QStringLiteral("seed.zip"));
    QFile::remove(archive);
    if (!jovTools::jovZipUtils::zip(jovTools::jovString(archive), jovTools::jovString(target)))
        return QByteArray();
    QFile file(archive);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(quiet);
    fuzzseeds::seedBytes(*argc, *argv, QStringLiteral("chapter.zip"),
                         zipOf(fuzzseeds::sourcePath("tests/fixtures/author/reed_marsh")));
    fuzzseeds::seedBytes(*argc, *argv, QStringLiteral("texts.zip"),
                         zipOf(fuzzseeds::sourcePath("tests/fixtures/files")));
    fuzzseeds::seedBytes(*argc, *argv, QStringLiteral("one.zip"),
                         zipOf(fuzzseeds::sourcePath("tests/fixtures/files/plain.txt")));
    fuzzseeds::seedBytes(*argc, *argv, QStringLiteral("empty.zip"), QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString work = workFolder().path();
    const QString archive = work + QStringLiteral("/in.zip");
    const QString place = work + QStringLiteral("/place");
    const QString destination = place + QStringLiteral("/dest");
    QDir(place).removeRecursively();
    QDir().mkpath(place);
    {
        QFile file(archive);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }

    std::vector<jovTools::jovZipEntry> entries;
    jovTools::jovString error;
    const bool listed = jovTools::jovZipUtils::readEntries(jovTools::jovString(archive), &entries, &error);
    const bool unpacked = jovTools::jovZipUtils::unzip(jovTools::jovString(archive), jovTools::jovString(destination));

    if (unpacked && !listed)
        __builtin_trap(); // unzip took an archive that listing refuses
    if (!unpacked && QFileInfo::exists(destination))
        __builtin_trap(); // a failed unzip left something behind
    if (QDir(place).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System).size()
        > (unpacked ? 1 : 0))
        __builtin_trap(); // written beside the destination

    if (unpacked) {
        std::map<QString, long long> declared;
        for (const jovTools::jovZipEntry &entry : entries) {
            if (!entry.folder)
                declared[entry.path.toQString()] = entry.size; // a later entry of the same path replaces it
        }
        QDirIterator it(destination, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            if (info.isSymLink())
                __builtin_trap();
            if (!info.isFile())
                continue;
            const QString relative = QDir(destination).relativeFilePath(info.filePath());
            const auto found = declared.find(relative);
            if (found == declared.end() || info.size() > found->second)
                __builtin_trap(); // a file no entry names, or longer than declared
        }
    }
    QFile::remove(archive);
    return 0;
}
