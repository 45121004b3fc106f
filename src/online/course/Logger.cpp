#include "online/course/Logger.h"

#include "app/runtime/VornikApp.h"
#include "jovTools/files/jovCrypto.h"
#include "jovTools/files/jovFileUtils.h"
#include "jovTools/files/jovPageFiles.h"
#include "jovTools/files/jovTextFile.h"
#include "jovTools/files/jovZipUtils.h"
#include "online/course/CourseSecrets.h"
#include "jovTools/values/jovProgramKeys.h"

#include <QFile>

#include <vector>

namespace vornik {

using jovTools::jovFileUtils;
using jovTools::jovString;

namespace {

const char *const kLogPlainSuffix = "__PT__";

// A session's start time; -1 for a name that is not wholly digits or too
// long to be a time.
long long logSessionTime(const jovString &name)
{
    bool ok = false;
    const long long value = name.toByteArray().toLongLong(&ok);
    return ok && value >= 0 ? value : -1;
}

bool logNameAllDigits(const jovString &name)
{
    if (name.IsEmpty())
        return false;
    for (char c : name.toByteArray()) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// An entry file: at least 14 characters, the first 12 digits, the 14th "-".
bool isLogEntryFileName(const jovString &name)
{
    return name.Length() >= 14 && logNameAllDigits(name.Left(12)) && name.GetChar(13) == '-';
}

// The sessions of a logs folder, oldest first.
std::vector<jovString> logSessionFolders(const jovString &logsFolder)
{
    std::vector<jovString> sessions;
    for (const jovString &name : jovFileUtils::getDirContents(logsFolder, true, false, jovString())) {
        if (logNameAllDigits(name) && logSessionTime(name) >= 0)
            sessions.push_back(name);
    }
    return sessions;
}

// The busy cursor for the life of the object.
class LoggerBusyCursor
{
public:
    LoggerBusyCursor() { VornikApp::showWaitCursor(true); }
    ~LoggerBusyCursor() { VornikApp::showWaitCursor(false); }
    LoggerBusyCursor(const LoggerBusyCursor &) = delete;
    LoggerBusyCursor &operator=(const LoggerBusyCursor &) = delete;
};

} // namespace

Logger::Logger(const jovString &logsFolder, const jovString &baseName) : mLogsFolder(logsFolder), mBaseName(baseName)
{
    startNewLogSession();
}

Logger::~Logger() = default;

void Logger::startNewLogSession()
{
    mSession = jovString::stringFromLong(long(QDateTime::currentMSecsSinceEpoch()));
    mEntryCounter = 0;
}

bool Logger::log(const jovString &text)
{
    jovFileUtils::createDir(mLogsFolder);
    jovString path = mLogsFolder + "/" + mSession + "/" + jovString::stringFromLong(long(QDateTime::currentMSecsSinceEpoch()))
                     + "-" + jovString::stringFromInt(mEntryCounter);
    ++mEntryCounter;

    jovString content = text;
    if (jovTools::programkeys::flag("restservice.log.unencrypted")) {
        path += kLogPlainSuffix;
    } else {
        content = jovTools::jovCrypto::encrypt(content, CourseSecrets::logKey(), true);
    }
    // Each entry is a new file of its own: written directly, without the
    // replace-whole step (and its flush to disk) that rewriting a file needs.
    jovFileUtils::createDir(mLogsFolder + "/" + mSession);
    QFile file(path.toQString());
    const QByteArray &bytes = content.toByteArray();
    // The logs hold what the course server was told and answered: their
    // files are for their owner only, whatever the cipher.
    bool written = jovFileUtils::openPrivateFile(file) && file.write(bytes) == bytes.size();
    written = file.isOpen() && file.flush() && written;
    file.close();
    if (!written)
        jovFileUtils::remove(path);
    return written;
}

bool Logger::collectLogs(const QDateTime &since, int count)
{
    LoggerBusyCursor busy;
    const jovString temp = collectFolder();
    if (jovFileUtils::fileExists(temp))
        jovFileUtils::remove(temp);
    if (!jovFileUtils::createDir(temp))
        return false;

    const std::vector<jovString> sessions = logSessionFolders(mLogsFolder);
    const long long sinceMs = since.toMSecsSinceEpoch();
    const int total = int(sessions.size());
    for (int k = 0; k < total; ++k) {
        const jovString &session = sessions[size_t(k)];
        const bool chosen = count >= 0 ? k >= total - count : logSessionTime(session) > sinceMs;
        if (!chosen)
            continue;
        const jovString folder = mLogsFolder + "/" + session;
        for (const jovString &name : jovFileUtils::getDirContents(folder, false, true, jovString())) {
            if (!isLogEntryFileName(name))
                continue;
            const QString target = (temp + "/" + name).toQString();
            if (QFile::exists(target))
                continue;
            QFile::copy((folder + "/" + name).toQString(), target);
        }
    }

    const bool zipped = jovTools::jovZipUtils::zip(getArchivePath(), temp, true);
    jovFileUtils::remove(temp);
    // The entries hold what pages sent the course server and what it
    // answered them, among the program's own calls: the archive is a page's
    // file wherever the logs lie, and so is its plain copy (decryptLog).
    if (zipped)
        jovTools::pagefiles::notePageTextFile(getArchivePath());
    return zipped;
}

bool Logger::decryptLog()
{
    const jovString archive = getArchivePath();
    if (!jovFileUtils::fileExists(archive) || jovFileUtils::isDir(archive))
        return false;
    QFile output((archive + ".xml").toQString());
    if (!jovFileUtils::openPrivateFile(output))
        return false;

    LoggerBusyCursor busy;
    output.write("<LogEntries>\n");

    const jovString temp = unpackFolder();
    std::vector<jovTools::jovZipEntry> entries;
    jovString error;
    if (jovTools::jovZipUtils::readEntries(archive, &entries, &error) && jovTools::jovZipUtils::unzip(archive, temp)) {
        const jovString key = CourseSecrets::logKey();
        for (const jovTools::jovZipEntry &entry : entries) {
            if (entry.folder)
                continue;
            jovString file = temp + "/" + entry.path;
            jovString text;
            if (!jovTools::jovTextFile::readTextFromFile(file, &text))
                continue;
            if (!entry.path.Contains(kLogPlainSuffix))
                text = jovTools::jovCrypto::decrypt(text, key, true);
            output.write(text.toByteArray());
            output.write("\n");
        }
    }

    output.write("</LogEntries>\n");
    output.close();
    jovFileUtils::remove(temp);
    jovTools::pagefiles::notePageTextFile(archive + ".xml");
    return true;
}

void Logger::clearLogs(const QDateTime &before)
{
    const long long beforeMs = before.toMSecsSinceEpoch();
    for (const jovString &name : jovFileUtils::getDirContents(mLogsFolder, true, false, jovString())) {
        const bool oldSession = logNameAllDigits(name) && logSessionTime(name) >= 0 && logSessionTime(name) < beforeMs;
        const bool leftOver = name == mBaseName + "__TEMP__" || name == mBaseName + "_temp";
        if (oldSession || leftOver)
            jovFileUtils::removeDirectory(mLogsFolder + "/" + name);
    }
}

} // namespace vornik
