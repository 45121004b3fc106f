// Parsed files kept for their next load: reused only while the file is
// unchanged and its times were settled when it was read.
#include "jovTools/xml/jovXMLDocument.h"
#include "jovTools/xml/jovXMLDocumentCache.h"
#include "jovTools/xml/jovXMLElement.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#if defined(__unix__)
#include <sys/stat.h>
#endif

using jovTools::jovString;
using jovTools::jovXMLDocument;
using jovTools::jovXMLDocumentCache;

namespace {

using Document = std::shared_ptr<const jovXMLDocument>;

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

jovString jov(const QString &path)
{
    return jovString(path.toUtf8().constData());
}

std::string rootValue(const Document &document)
{
    if (!document || !document->getFirstNonCommentElement())
        return "(none)";
    const jovString value = document->getFirstNonCommentElement()->getValue(false);
    return std::string(value.toCString(), size_t(value.Length()));
}

// Waits until the files' times lie far enough back to be told from a later
// write (a few seconds after they were written).
void waitUntilSettled(const QStringList &paths)
{
#if defined(__unix__)
    for (;;) {
        long long latest = 0;
        for (const QString &path : paths) {
            struct stat info{};
            ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
            latest = std::max<long long>(latest, std::max<long long>(info.st_mtim.tv_sec, info.st_ctim.tv_sec));
        }
        if (latest + 4 < static_cast<long long>(std::time(nullptr)))
            return;
        QThread::msleep(250);
    }
#else
    (void)paths;
#endif
}

class XmlDocumentCache : public ::testing::Test
{
protected:
    void SetUp() override
    {
        jovXMLDocumentCache::clear();
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override { jovXMLDocumentCache::clear(); }

    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(writeFile(path, bytes));
        return path;
    }

    QTemporaryDir dir;
};

#if defined(__unix__)
TEST_F(XmlDocumentCache, KeepsSettledSmallFilesUntilTheyChangeTheMostRecentFirst)
{
    QStringList paths;
    for (size_t k = 0; k <= jovXMLDocumentCache::kKept; ++k)
        paths << file(QString("m%1.xml").arg(k), QByteArray("<Model>v") + QByteArray::number(int(k)) + "</Model>");
    // A file past the largest kept size is parsed at every load.
    const QString large = file("large.xml", "<Model>" + QByteArray(int(jovXMLDocumentCache::kLargestKept), 'x') +
                                                "</Model>");
    waitUntilSettled(paths + QStringList{large});
    const Document largeOnce = jovXMLDocumentCache::document(jov(large));
    ASSERT_TRUE(largeOnce);
    EXPECT_NE(jovXMLDocumentCache::document(jov(large)), largeOnce);

    const int registered = jovXMLDocument::registeredDocumentCount();
    const Document first = jovXMLDocumentCache::document(jov(paths[0]));
    ASSERT_TRUE(first);
    EXPECT_EQ(rootValue(first), "v0");
    // A kept document is the cache's, not the registry's: clearing the
    // registry leaves it alone, and a hit reports a clean load.
    EXPECT_EQ(jovXMLDocument::registeredDocumentCount(), registered);
    jovXMLDocument::clearXMLDocuments();
    ASSERT_TRUE(writeFile(dir.filePath("broken.xml"), "<Model>"));
    EXPECT_FALSE(jovXMLDocumentCache::document(jov(dir.filePath("broken.xml"))));
    EXPECT_NE(std::string(jovXMLDocument::lastLoadError().toCString()), "");
    EXPECT_EQ(jovXMLDocumentCache::document(jov(paths[0])), first);
    EXPECT_EQ(std::string(jovXMLDocument::lastLoadError().toCString()), "");

    // Filling the cache past its size drops the least recently used: the
    // first file, used again before the last one comes, stays while the
    // second goes.
    std::vector<Document> others;
    for (int k = 1; k < int(jovXMLDocumentCache::kKept); ++k)
        others.push_back(jovXMLDocumentCache::document(jov(paths[k])));
    EXPECT_EQ(jovXMLDocumentCache::document(jov(paths[0])), first);
    others.push_back(jovXMLDocumentCache::document(jov(paths[int(jovXMLDocumentCache::kKept)])));
    EXPECT_EQ(jovXMLDocumentCache::document(jov(paths[0])), first);
    EXPECT_EQ(jovXMLDocumentCache::document(jov(paths[2])), others[1]);
    const Document second = jovXMLDocumentCache::document(jov(paths[1]));
    EXPECT_NE(second, others[0]);
    EXPECT_EQ(rootValue(second), "v1");

    // The same size written again: the file's times tell the change, and
    // the new text is read (and read again while its times are fresh).
    ASSERT_TRUE(writeFile(paths[0], "<Model>w0</Model>"));
    const Document changed = jovXMLDocumentCache::document(jov(paths[0]));
    EXPECT_NE(changed, first);
    EXPECT_EQ(rootValue(changed), "w0");
    EXPECT_EQ(rootValue(first), "v0");
    EXPECT_NE(jovXMLDocumentCache::document(jov(paths[0])), changed);
}
#endif

TEST_F(XmlDocumentCache, FreshMissingAndBrokenFilesAreReadEveryTime)
{
    // Just written, its times are too recent to tell a second write in the
    // same clock tick: each load parses it, and sees the new bytes.
    const QString fresh = file("fresh.xml", "<Model>a</Model>");
    const Document once = jovXMLDocumentCache::document(jov(fresh));
    const Document twice = jovXMLDocumentCache::document(jov(fresh));
    ASSERT_TRUE(once && twice);
    EXPECT_NE(once, twice);
    ASSERT_TRUE(writeFile(fresh, "<Model>b</Model>"));
    EXPECT_EQ(rootValue(jovXMLDocumentCache::document(jov(fresh))), "b");

    EXPECT_FALSE(jovXMLDocumentCache::document(jov(dir.filePath("missing.xml"))));
    const QString broken = file("broken.xml", "<Model><Open></Model>");
    EXPECT_FALSE(jovXMLDocumentCache::document(jov(broken)));
    ASSERT_TRUE(writeFile(broken, "<Model>fixed</Model>"));
    EXPECT_EQ(rootValue(jovXMLDocumentCache::document(jov(broken))), "fixed");
}

} // namespace
