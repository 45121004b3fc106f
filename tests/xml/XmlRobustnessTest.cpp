// Failures that must not lose data or crash: short writes, hostile input.
#include "jovTools/xml/jovXMLDocument.h"
#include "jovTools/xml/jovXMLElement.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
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

// A tree made in code may be deeper than any file: every walk of it (copy,
// JSON, the list of descendants, deletion) goes without deep calls.
TEST(XmlHostileInput, DeepTreesAreWalkedWithoutExhaustingTheStack)
{
    const int depth = 300000;
    std::unique_ptr<jovXMLElement> root(new jovXMLElement(jovString("a")));
    jovXMLElement *innermost = root.get();
    for (int i = 1; i < depth; ++i) {
        auto *child = new jovXMLElement(jovString("a"));
        innermost->addElement(child);
        innermost = child;
    }
    innermost->setValue(jovString("x"));

    std::vector<jovXMLElement *> all;
    root->getAllChildrenRecursive(all);
    EXPECT_EQ(all.size(), size_t(depth - 1));
    EXPECT_EQ(all.back()->getValue(), "x");
    EXPECT_GT(root->toJson().Length(), depth);
    root->setValueIsCData(true, true);
    std::unique_ptr<jovXMLElement> copy(root->cloneElement());
    EXPECT_TRUE(copy->getFirstChildFromPath(jovString("a:a:a"))->getValueIsCData());
}

// A file is read down to the deepest level allowed and refused below it,
// with the place of the first element too deep, however its bytes arrive:
// all at once, from a file read in large pieces, or a few bytes at a time.
TEST(XmlHostileInput, NestingPastTheBoundIsRefusedWithItsPlace)
{
    const int bound = jovXMLDocument::kMaxElementDepth;
    EXPECT_EQ(bound, 1000);
    // Some 300 KB of lines first, so that a file is read in more than one piece.
    std::string padding;
    const int padLines = 30000;
    for (int i = 0; i < padLines; ++i)
        padding += "\t<p>x</p>\n";
    auto document = [&](int depth) {
        std::string text = "<?xml version=\"1.0\" ?>\n<root>\n" + padding;
        for (int i = 1; i < depth; ++i)
            text += "  \xc3\xa9<a>\n"; // two blanks and one two-byte character before the tag
        for (int i = 1; i < depth; ++i)
            text += "</a>";
        return text + "</root>\n";
    };

    // A stream that hands over a few bytes at a time.
    class Trickle : public std::streambuf
    {
    public:
        explicit Trickle(std::string text) : mText(std::move(text)) {}

    protected:
        int_type underflow() override
        {
            if (mAt >= mText.size())
                return traits_type::eof();
            const size_t n = std::min<size_t>(7, mText.size() - mAt);
            char *first = &mText[mAt];
            setg(first, first, first + n);
            mAt += n;
            return traits_type::to_int_type(*first);
        }

    private:
        std::string mText;
        size_t mAt = 0;
    };

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = QDir(dir.path()).filePath("deep.xml");
    const jovString where = "line " + jovString::stringFromInt(2 + padLines + bound) + ", column 4: elements nested more than 1000 levels deep";
    for (const int depth : {bound, bound + 1}) {
        SCOPED_TRACE(depth);
        const std::string text = document(depth);
        const bool fits = depth <= bound;
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(text.data(), qint64(text.size())), qint64(text.size()));
        }
        jovXMLDocument fromFile;
        EXPECT_EQ(fromFile.loadDocument(jovString(path), false), fits);
        EXPECT_EQ(jovXMLDocument::lastLoadError(), fits ? jovString() : jovString(path) + ", " + where);
        if (fits) {
            std::vector<jovXMLElement *> all;
            fromFile.getFirstNonCommentElement()->getAllChildrenRecursive(all);
            EXPECT_EQ(all.size(), size_t(padLines + bound - 1));
        } else {
            EXPECT_TRUE(fromFile.getRootElements().empty());
        }

        jovXMLDocument trickled;
        Trickle bytes(text);
        std::istream in(&bytes);
        EXPECT_EQ(trickled.loadDocument(in, false), fits);
        EXPECT_EQ(jovXMLDocument::lastLoadError(), fits ? jovString() : where);

        std::unique_ptr<jovXMLElement> whole(jovXMLElement::createFromString(jovString(text.c_str()), false, false));
        EXPECT_EQ(bool(whole), fits);
        EXPECT_EQ(jovXMLDocument::lastLoadError(), fits ? jovString() : where);
    }

    // An open tag never closed is still a malformed file.
    jovXMLDocument unclosed;
    std::istringstream cut("<a><a><a>");
    EXPECT_FALSE(unclosed.loadDocument(cut, false));
    EXPECT_EQ(jovXMLDocument::lastLoadError(), "Malformed XML structure");
}

// The scan of a text handed to another reader finds the first element past
// the bound however few tags the text has beyond the bound's own, and none in
// a text with many tags side by side.
TEST(XmlHostileInput, ScanOfATextFindsTheFirstElementPastTheBound)
{
    const int bound = jovXMLDocument::kMaxElementDepth;
    auto opened = [](int depth) {
        QString text;
        for (int i = 0; i < depth; ++i)
            text += QStringLiteral("<a>");
        return text;
    };
    EXPECT_EQ(jovXMLDocument::tooDeeplyNested(opened(bound)), QString());
    EXPECT_EQ(jovXMLDocument::tooDeeplyNested(opened(bound + 1)),
              QStringLiteral("line 1, column %1: elements nested more than 1000 levels deep").arg(3 * (bound + 1)));

    QString flat = QStringLiteral("<r>");
    for (int i = 0; i < 5 * bound; ++i)
        flat += QStringLiteral("<a>x</a><!-- <b> --><![CDATA[<c>]]>");
    flat += QStringLiteral("</r>");
    EXPECT_EQ(jovXMLDocument::tooDeeplyNested(flat), QString());
}

// Writing a deep tree costs in proportion to its size: lines are not
// indented past a fixed depth, and what is written at the deepest level
// the reader allows reads back the same.
TEST(XmlHostileInput, DeepTreesAreWrittenInLinearSpace)
{
    auto chain = [](int depth) {
        auto *root = new jovXMLElement(jovString("a"));
        jovXMLElement *innermost = root;
        for (int i = 1; i < depth; ++i) {
            auto *child = new jovXMLElement(jovString("a"));
            innermost->addElement(child);
            innermost = child;
        }
        innermost->setValue(jovString("deep"));
        return std::unique_ptr<jovXMLElement>(root);
    };
    const int depth = 20000;
    const jovString text = chain(depth)->toJovString();
    EXPECT_LT(text.Length(), depth * 160) << "two lines of one element, however deep it lies";

    const std::unique_ptr<jovXMLElement> deepest = chain(jovXMLDocument::kMaxElementDepth);
    const jovString written = deepest->toJovString();
    std::unique_ptr<jovXMLElement> back(jovXMLElement::createFromString(written, false, false));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->toJovString(), written);
    std::vector<jovXMLElement *> all;
    back->getAllChildrenRecursive(all);
    ASSERT_EQ(all.size(), size_t(jovXMLDocument::kMaxElementDepth - 1));
    EXPECT_EQ(all.back()->getValue(), "deep");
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
