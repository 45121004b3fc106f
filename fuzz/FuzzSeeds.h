#pragma once
// Seeds for the targets whose inputs are files of a lab: when the first
// corpus folder on the command line is empty, the given files of the source
// tree (the tests' fixtures and the demo lab) are copied into it, so that a
// run starts from real files. Called from LLVMFuzzerInitialize.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <initializer_list>

namespace fuzzseeds {

// The source tree, for the files a target reads beside its input.
inline QString sourcePath(const char *relative)
{
    return QStringLiteral(VORNIK_SOURCE_DIR "/") + QString::fromLatin1(relative);
}

// The first corpus folder of the command line when it exists and is empty
// at the first call of the run; an empty text otherwise. It is decided once,
// so that a target that writes its seeds one by one writes them all, not only
// the first, which already makes the folder not empty.
inline QString emptyCorpusFolder(int argc, char **argv)
{
    static const QString decided = [argc, argv] {
        for (int i = 1; i < argc; ++i) {
            if (argv[i][0] == '-')
                continue;
            QDir folder(QString::fromLocal8Bit(argv[i]));
            if (folder.exists() && folder.entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty())
                return folder.absolutePath();
            break;
        }
        return QString();
    }();
    return decided;
}

// Copies the files (paths below the source tree) into the first corpus folder
// when it was empty at the start of the run, each under its path with "/" as
// "_".
inline void seedFromSources(int argc, char **argv, std::initializer_list<const char *> files)
{
    const QString folder = emptyCorpusFolder(argc, argv);
    if (folder.isEmpty())
        return;
    for (const char *relative : files) {
        QString name = QString::fromLatin1(relative);
        name.replace(QLatin1Char('/'), QLatin1Char('_'));
        QFile::copy(sourcePath(relative), folder + QLatin1Char('/') + name);
    }
}

// Writes one seed into the first corpus folder when it was empty at the start
// of the run.
inline void seedBytes(int argc, char **argv, const QString &name, const QByteArray &bytes)
{
    const QString folder = emptyCorpusFolder(argc, argv);
    if (folder.isEmpty())
        return;
    QFile file(folder + QLatin1Char('/') + name);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

} // namespace fuzzseeds
