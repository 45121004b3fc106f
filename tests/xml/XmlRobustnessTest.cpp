// Failures that must not lose data or crash: short writes, hostile input.
#include "jovTools/xml/jovXMLDocument.h"
#include "jovTools/xml/jovXMLElement.h"

#include "TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <sstream>
#include <sys/resource.h>

using jovTools::jovString;
using jovTools::jovXMLDocument;
using jovTools::jovXMLElement;

namespace {

// Limits the size of files this process may write while alive; writes past
// the limit fail (the signal that would end the process is ignored).
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &mOld);
        mOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = mOld;
        limit.rlim_cur = bytes;
        mActive = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &mOld);
        std::signal(SIGXFSZ, mOldHandler);
    }
    bool active() const { return mActive; }

private:
    rlimit mOld{};
    void (*mOldHandler)(int) = nullptr;
    bool mActive = false;
};

jovXMLElement *bigTree()
{
    auto *root = new jovXMLElement(jovString("Model"));
    for (int i = 0; i < 4000; ++i) {
        auto *site = new jovXMLElement(jovString("Site id=\"") + jovString::stringFromInt(i) + "\"");
        site->addElement(new jovXMLElement(jovString("Width"), jovString("100 & more")));
        root->addElement(site);
    }
    return root;
}

QStringList filesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

TEST(XmlWriteFailure, DocumentCutShortIsReportedAndOldFilesStay)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("model.xml");
    ASSERT_TRUE(testsupport::writeAll(path, "old"));
    ASSERT_TRUE(testsupport::writeAll(path + ".bak", "older"));

    jovXMLDocument document;
    document.addRootElement(bigTree());
    ASSERT_TRUE(document.writeDocument(jovString(dir.filePath("probe.xml")))); // writes fine without a limit
    const qint64 fullSize = QFileInfo(dir.filePath("probe.xml")).size();
    ASSERT_GT(fullSize, 64 * 1024);
    QFile::remove(dir.filePath("probe.xml"));

    bool written = true;
    {
        FileSizeLimit limit(16 * 1024);
        ASSERT_TRUE(limit.active());
        written = document.writeDocument(jovString(path));
        EXPECT_FALSE(written);
        EXPECT_FALSE(document.writeDocument(jovString(".bak")));
    }
    EXPECT_EQ(testsupport::readAll(path), "old");
    EXPECT_EQ(testsupport::readAll(path + ".bak"), "older");
    EXPECT_EQ(filesIn(dir.path()), QStringList({"model.xml", "model.xml.bak"}));

    // without the limit the same document saves, with the backup rotated
    ASSERT_TRUE(document.writeDocument(jovString(".bak")));
    EXPECT_EQ(QFileInfo(path).size(), fullSize);
    EXPECT_EQ(testsupport::readAll(path + ".bak"), "old");
}

TEST(XmlWriteFailure, ElementFileCutShortIsReported)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("tree.xml");
    ASSERT_TRUE(testsupport::writeAll(path, "old"));
    std::unique_ptr<jovXMLElement> tree(bigTree());
    {
        FileSizeLimit limit(16 * 1024);
        ASSERT_TRUE(limit.active());
        EXPECT_FALSE(tree->writeToFile(jovString(path), jovString()));
    }
    EXPECT_EQ(testsupport::readAll(path), "old");
    EXPECT_EQ(filesIn(dir.path()), QStringList({"tree.xml"}));
    EXPECT_TRUE(tree->writeToFile(jovString(path), jovString()));
    EXPECT_GT(QFileInfo(path).size(), 64 * 1024);
}

TEST(XmlHostileInput, DeepNestingDoesNotExhaustTheStack)
{
    const int depth = 300000;
    std::string open;
    std::string close;
    for (int i = 0; i < depth; ++i) {
        open += "<a>";
        close += "</a>";
    }

    jovXMLDocument unclosed;
    std::istringstream cut(open);
    EXPECT_FALSE(unclosed.loadDocument(cut, false));
    EXPECT_EQ(jovXMLDocument::lastLoadError(), "Malformed XML structure");

    std::unique_ptr<jovXMLElement> root(
        jovXMLElement::createFromString(jovString((open + "x" + close).c_str()), false, false));
    ASSERT_TRUE(root);
    std::vector<jovXMLElement *> all;
    root->getAllChildrenRecursive(all);
    EXPECT_EQ(all.size(), size_t(depth - 1));
    EXPECT_EQ(all.back()->getValue(), "x");
    EXPECT_GT(root->toJson().Length(), depth);
    root->setValueIsCData(true, true);
    std::unique_ptr<jovXMLElement> copy(root->cloneElement());
    EXPECT_TRUE(copy->getFirstChildFromPath(jovString("a:a:a"))->getValueIsCData());
}

TEST(XmlHostileInput, OddBytesNeverCrashTheReader)
{
    const std::string cases[] = {
        std::string("<\0a>\0</\0a>", 10),
        "<<<<>>>>",
        "<a x=\"1></a>",
        "<a x=\"\"\"\"\"/>",
        "<![CDATA[",
        "<!--",
        "<a><![CDATA[]]></a>",
        "<a>&amp;&amp;&amp;;;&</a>",
        "<a/ >",
        "</>",
        "<a>\\</a>",
        "<?",
        "\xff\xfe<\xff>\xff</\xff>",
    };
    for (const std::string &text : cases) {
        jovXMLDocument document;
        std::istringstream in(text);
        const bool ok = document.loadDocument(in, false);
        if (ok) {
            for (const jovXMLElement *root : document.getRootElements()) {
                root->toJovString();
                root->toJson();
                delete root->cloneElement();
            }
        } else {
            EXPECT_FALSE(jovXMLDocument::lastLoadError().IsEmpty());
        }
    }
}
