// The session log: entries enciphered under the key kept in the settings
// (or plain on request), sessions collected by count or by date, a collected
// log read back in plain text, and old sessions cleared without touching
// folders that are not sessions. Also the per-user file keys.
#include "CourseTestSupport.h"

#include "jovTools/files/ApplicationSettings.h"
#include "jovTools/files/jovCrypto.h"
#include "jovTools/files/jovPageFiles.h"
#include "jovTools/files/jovZipUtils.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/values/jovProperty.h"
#include "online/course/CourseSecrets.h"
#include "online/course/CourseServices.h"
#include "online/course/Logger.h"
#include "online/course/Student.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace onlinetest;
using jovTools::jovProperty;
using vornik::CourseSecrets;
using vornik::Logger;

namespace {

class SessionLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetProcessState();
        vornik::installCourseServices();
        ASSERT_TRUE(dir.isValid());
        logs = dir.path() + "/logs";
    }
    void TearDown() override { resetProcessState(); }

    // The entry files of the sessions, "session/name" sorted.
    std::vector<std::string> entryFiles() const
    {
        std::vector<std::string> files;
        for (const QString &session : QDir(logs).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            for (const QString &name : QDir(logs + "/" + session).entryList(QDir::Files, QDir::Name))
                files.push_back((session + "/" + name).toStdString());
        }
        return files;
    }

    // Makes a session folder by hand with one plain entry holding the text.
    void addSession(const QString &session, const QByteArray &text, const QStringList &strays = {}) const
    {
        writeFile(logs + "/" + session + "/" + session + "-0__PT__", text);
        for (const QString &stray : strays)
            writeFile(logs + "/" + session + "/" + stray, "stray " + stray.toUtf8());
    }

    // The names in the collected archive.
    std::vector<std::string> archived(const Logger &logger) const
    {
        std::vector<jovTools::jovZipEntry> entries;
        jovString error;
        EXPECT_TRUE(jovTools::jovZipUtils::readEntries(logger.getArchivePath(), &entries, &error)) << str(error);
        std::vector<std::string> names;
        for (const auto &entry : entries)
            names.push_back(str(entry.name));
        std::sort(names.begin(), names.end());
        return names;
    }

    QTemporaryDir dir;
    QString logs;
};

TEST_F(SessionLogTest, EntriesAreEncipheredUnderTheSettingsKeyAndReadBackInPlain)
{
    Logger logger(jovString(logs), "_REST_LOG");
    ASSERT_TRUE(logger.log("first <entry>"));
    ASSERT_TRUE(logger.log("second entry"));
    jovProperty::setPropertyValue("restservice.log.unencrypted", "true");
    ASSERT_TRUE(logger.log("third, plain"));

    const std::vector<std::string> files = entryFiles();
    ASSERT_EQ(3u, files.size());
    const QRegularExpression name(R"(^(\d{13})/\d{13}-(\d)(__PT__)?$)");
    for (size_t i = 0; i < files.size(); ++i) {
        const auto match = name.match(QString::fromStdString(files[i]));
        ASSERT_TRUE(match.hasMatch()) << files[i];
        EXPECT_EQ(str(logger.getSessionName()), match.captured(1).toStdString());
        EXPECT_EQ(int(i), match.captured(2).toInt());
        EXPECT_EQ(i == 2, match.captured(3) == "__PT__") << files[i];
    }

    // The key is made once, kept in the settings, and is what enciphers.
    const jovString key = jovTools::ApplicationSettings::getValue(CourseSecrets::kLogKeySetting);
    ASSERT_GE(key.Length(), 32);
    EXPECT_EQ(str(key), str(CourseSecrets::logKey()));
    jovString cipher(readFile(logs + "/" + QString::fromStdString(files[0])));
    EXPECT_EQ(std::string::npos, str(cipher).find("first"));
    EXPECT_EQ("first <entry>", str(jovTools::jovCrypto::decrypt(cipher, key, true)));
    EXPECT_EQ("third, plain", readFile(logs + "/" + QString::fromStdString(files[2])).toStdString());

    ASSERT_TRUE(logger.collectLogs(QDateTime::fromMSecsSinceEpoch(0), -1));
    ASSERT_TRUE(logger.decryptLog());
    EXPECT_EQ("<LogEntries>\nfirst <entry>\nsecond entry\nthird, plain\n</LogEntries>\n",
              readFile(logs + "/_REST_LOG.xml").toStdString());
    EXPECT_FALSE(QFileInfo::exists(logs + "/_REST_LOG_temp"));
    EXPECT_FALSE(QFileInfo::exists(logs + "/_REST_LOG__TEMP__"));
    // The entries hold what pages sent the course server: the collected
    // archive and its plain copy are a page's files wherever they lie.
    for (const QString &made : {logs + "/_REST_LOG", logs + "/_REST_LOG.xml"})
        EXPECT_TRUE(jovTools::pagefiles::pageCouldHaveWritten(jovString(made), jovTools::pagefiles::WriteRoom()))
            << made.toStdString();

    // Without a collected archive there is nothing to read.
    Logger elsewhere(jovString(dir.path() + "/other"), "_REST_LOG");
    EXPECT_FALSE(elsewhere.decryptLog());
}

// The mode of the collected archive at the moment its zipping ends, before
// anything else could touch it.
class ArchiveModeAtZip : public jovTools::Listener
{
public:
    explicit ArchiveModeAtZip(const QString &archive) : jovTools::Listener(nullptr), mArchive(archive)
    {
        registerAsListener("ZipAttempted", "ALL_MODELS");
    }
    void listen(ListenerEvent, void *) override { modes.push_back(fileMode(mArchive)); }
    std::vector<int> modes;

private:
    QString mArchive;
};

TEST_F(SessionLogTest, LogFilesAreForTheirOwnerOnly)
{
    // A umask that would let others read new files.
    const mode_t oldMask = ::umask(022);
    ArchiveModeAtZip archiveMode(logs + "/_REST_LOG");
    Logger logger(jovString(logs), "_REST_LOG");
    ASSERT_TRUE(logger.log("enciphered"));
    jovProperty::setPropertyValue("restservice.log.unencrypted", "true");
    ASSERT_TRUE(logger.log("plain"));
    // Files of an earlier run, readable by all, are replaced as the owner's.
    for (const QString &earlier : {logs + "/_REST_LOG", logs + "/_REST_LOG.xml"}) {
        writeFile(earlier, "earlier");
        QFile::setPermissions(earlier, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                           | QFileDevice::ReadOther);
    }
    ASSERT_TRUE(logger.collectLogs(QDateTime::fromMSecsSinceEpoch(0), -1));
    ASSERT_TRUE(logger.decryptLog());

    std::vector<QString> files = {logs + "/_REST_LOG", logs + "/_REST_LOG.xml"};
    for (const std::string &entry : entryFiles())
        files.push_back(logs + "/" + QString::fromStdString(entry));
    ASSERT_EQ(4u, files.size());
    for (const QString &file : files)
        EXPECT_EQ(0600, fileMode(file)) << file.toStdString();
    // The archive was its owner's while it was being written.
    EXPECT_EQ(std::vector<int>{0600}, archiveMode.modes);
    ::umask(oldMask);
}

TEST_F(SessionLogTest, KeysAreKeptInTheSettingsAcrossARestart)
{
    const std::string logKey = str(CourseSecrets::logKey());
    const std::string fileKey = str(vornik::Student::createCipher("42"));
    EXPECT_EQ(fileKey, str(vornik::Student::createCipher("42")));
    EXPECT_NE(fileKey, str(vornik::Student::createCipher("43")));
    EXPECT_NE(logKey, str(CourseSecrets::dataSecret()));

    // A restart: the registry is empty, the declared keys load from the file.
    jovTools::jovDataHolder::clearAllDataHolders();
    vornik::installCourseServices();
    jovTools::ApplicationSettings::loadApplicationSettings();
    EXPECT_EQ(logKey, str(CourseSecrets::logKey()));
    EXPECT_EQ(fileKey, str(vornik::Student::createCipher("42")));

    // A deployment's own secret gives other file keys.
    jovTools::jovDataHolder::clearAllDataHolders();
    jovProperty::setPropertyValue(CourseSecrets::kDataSecretSetting, "shared by the course's machines");
    EXPECT_NE(fileKey, str(vornik::Student::createCipher("42")));
}

TEST_F(SessionLogTest, CollectingChoosesTheLastSessionsOrThoseAfterADate)
{
    addSession("1700000000000", "one", {"123456789012", "notes.txt", "1700000000000_0"});
    addSession("1700000001000", "two");
    addSession("1700000002000", "three");
    writeFile(logs + "/keep/1700000003000-0__PT__", "not a session");
    Logger logger(jovString(logs), "_REST_LOG");

    const auto at = [](qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC); };
    struct Case
    {
        const char *what;
        QDateTime since;
        int count;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"count 0 collects nothing, whatever the date", at(0), 0, {}},
        {"the last two sessions", at(1700000002000), 2, {"1700000001000-0__PT__", "1700000002000-0__PT__"}},
        {"more than there are", at(0), 9,
         {"1700000000000-0__PT__", "1700000001000-0__PT__", "1700000002000-0__PT__"}},
        {"by date: later than the date, not equal", at(1700000001000), -1, {"1700000002000-0__PT__"}},
        {"by date: every session", at(1699999999999), -1,
         {"1700000000000-0__PT__", "1700000001000-0__PT__", "1700000002000-0__PT__"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(logger.collectLogs(c.since, c.count));
        EXPECT_EQ(c.expected, archived(logger));
    }
}

TEST_F(SessionLogTest, ClearingRemovesOldSessionsAndTheTemporaryFoldersOnly)
{
    addSession("1600000000000", "old");
    addSession("1700000000000", "new");
    for (const char *folder : {"keep", "12ab", "_REST_LOG__TEMP__", "_REST_LOG_temp", "99999999999999999999999"})
        writeFile(logs + "/" + folder + "/file", "x");
    Logger logger(jovString(logs), "_REST_LOG");

    logger.clearLogs(QDateTime::fromMSecsSinceEpoch(1650000000000, Qt::UTC));

    EXPECT_EQ(QStringList({"12ab", "1700000000000", "99999999999999999999999", "keep"}),
              QDir(logs).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name));
}

TEST_F(SessionLogTest, AFailedWriteLeavesNoFileAndTheNumberAdvances)
{
    // The logs folder is a file: no session folder can be made under it.
    writeFile(logs, "in the way");
    Logger logger(jovString(logs), "_REST_LOG");
    EXPECT_FALSE(logger.log("lost"));
    QFile::remove(logs);
    jovProperty::setPropertyValue("restservice.log.unencrypted", "true");
    ASSERT_TRUE(logger.log("kept"));
    const std::vector<std::string> files = entryFiles();
    ASSERT_EQ(1u, files.size());
    EXPECT_NE(std::string::npos, files[0].find("-1__PT__")) << files[0];
}

} // namespace
