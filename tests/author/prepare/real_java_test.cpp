// The command-line tools with the real Java runtime and XSLT processor,
// through the jars that the build links into xslt/: one transform, and a
// preparation of a copy of the demo lab.
#include "PrepareTestSupport.h"

#include "app/launcher/AppLauncher.h"
#include "author/prepare/ChapterPreparationTools.h"
#include "jovTools/base/jovGlobals.h"

#include <QDomDocument>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

using preparetest::str;

const QString kSourceDir = QStringLiteral(VORNIK_SOURCE_DIR);

// Runs one tool of the command line as the program does, with what it
// prints to standard output collected.
class ToolRun
{
public:
    explicit ToolRun(QStringList arguments) : words(std::move(arguments)) {}

    int run()
    {
        vornik::installChapterPreparationTools();
        std::vector<QByteArray> bytes;
        for (const QString &word : QStringList{"vornik"} + words)
            bytes.push_back(word.toUtf8());
        std::vector<char *> argv;
        for (QByteArray &word : bytes)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        int argc = static_cast<int>(bytes.size());

        const bool hadGui = jovGlobals::gHasGui;
        std::fflush(stdout);
        const int saved = dup(1);
        const int file = ::open(QFile::encodeName(output.filePath("stdout.txt")).constData(),
                                O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(file, 1);
        ::close(file);
        const int code = vornik::AppLauncher::launchApp(argc, argv.data());
        std::fflush(stdout);
        dup2(saved, 1);
        ::close(saved);
        jovGlobals::gHasGui = hadGui;
        printed = str(testsupport::readAll(output.filePath("stdout.txt")));
        return code;
    }

    QStringList words;
    QTemporaryDir output;
    std::string printed;
};

// Sets the current folder while it lives.
class CurrentFolder
{
public:
    explicit CurrentFolder(const QString &path) : saved(QDir::currentPath()) { QDir::setCurrent(path); }
    ~CurrentFolder() { QDir::setCurrent(saved); }

private:
    QString saved;
};

void copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        ASSERT_TRUE(testsupport::writeAll(to + "/" + QDir(from).relativeFilePath(path), testsupport::readAll(path)));
    }
}

TEST(RealJava, XsltTransformerToolRunsTheProcessorJarBesideTheStylesheet)
{
    const QString jar = kSourceDir + "/xslt/saxon9.jar";
    ASSERT_TRUE(QFileInfo(jar).isFile()) << "the build links " << str(jar) << " to the system's processor jar";
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::link(jar, dir.path() + "/saxon9.jar"));
    ASSERT_TRUE(testsupport::writeAll(dir.path() + "/in.xml", "<pond><plants>12</plants></pond>\n"));
    ASSERT_TRUE(testsupport::writeAll(
        dir.path() + "/t.xsl",
        "<xsl:stylesheet version=\"2.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
        "<xsl:output method=\"text\"/><xsl:template match=\"/\">plants: <xsl:value-of select=\"pond/plants * 2\"/>"
        "</xsl:template></xsl:stylesheet>\n"));
    ASSERT_TRUE(testsupport::writeAll(dir.path() + "/bad.xsl", "<xsl:stylesheet version=\"2.0\"\n"));
    CurrentFolder here(dir.path());

    ToolRun good({"xslt_transformer", "-input", "in.xml", "-xsl", "t.xsl", "-o", "out.txt"});
    EXPECT_EQ(good.run(), 0) << good.printed;
    EXPECT_EQ(str(testsupport::readAll(dir.path() + "/out.txt")), "plants: 24");
    EXPECT_THAT(good.printed, ::testing::HasSubstr("\tjava call: java  -jar ./saxon9.jar -s in.xml -xsl:t.xsl"));
    EXPECT_THAT(good.printed, ::testing::HasSubstr("\t...success\n"));

    ToolRun bad({"xslt_transformer", "-input", "in.xml", "-xsl", "bad.xsl", "-o", "bad.txt"});
    EXPECT_EQ(bad.run(), 1);
    EXPECT_THAT(bad.printed, ::testing::HasSubstr("\t...ERROR: Error or timeout for process: "));
    EXPECT_THAT(bad.printed, ::testing::HasSubstr("Usage: path_to_Quenlark xslt_transformer"));
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/bad.txt"));
}

TEST(RealJava, PreparingACopyOfTheDemoLabRebuildsItsCommittedPages)
{
    const QString lab = kSourceDir + "/labs/duckweed_pond";
    QTemporaryDir dir;
    const QString module = dir.path() + "/labs/duckweed_pond";
    copyTree(lab, module);
    copyTree(kSourceDir + "/labs/common", dir.path() + "/labs/common");
    for (const char *generated : {"instructions", "file_list.xml", "tag-filename_map.xml",
                                  "tag-filename_map-instructions.xml", "instructions_source/questions.html"}) {
        if (QFileInfo(module + "/" + generated).isDir())
            QDir(module + "/" + generated).removeRecursively();
        else
            QFile::remove(module + "/" + generated);
    }

    ToolRun prepare({"prepare_chapter", "-module", module, "-xslt", kSourceDir + "/xslt"});
    ASSERT_EQ(prepare.run(), 0) << prepare.printed;
    EXPECT_THAT(prepare.printed, ::testing::HasSubstr("Chapter content processing finished."));
    EXPECT_THAT(str(testsupport::readAll(module + "/DazLog.txt")),
                ::testing::EndsWith("\n\nChapter content processing finished.\n\n"));

    const QStringList pages = QDir(lab + "/instructions").entryList({"*.html"}, QDir::Files, QDir::Name);
    EXPECT_EQ(pages.size(), 5);
    for (const QString &page : pages) {
        EXPECT_EQ(str(testsupport::readAll(module + "/instructions/" + page)),
                  str(testsupport::readAll(lab + "/instructions/" + page)))
            << str(page);
    }
    for (const char *list : {"file_list.xml", "tag-filename_map-instructions.xml", "tag-filename_map.xml"}) {
        ASSERT_TRUE(QFileInfo::exists(lab + "/" + list)) << list;
        EXPECT_EQ(str(testsupport::readAll(module + "/" + list)), str(testsupport::readAll(lab + "/" + list)))
            << list;
    }

    // One group marker on the questions page for each question group, in order.
    QDomDocument chapter;
    QFile chapterFile(lab + "/instructions_source/chapter.xml");
    ASSERT_TRUE(chapterFile.open(QIODevice::ReadOnly));
    ASSERT_TRUE(chapter.setContent(&chapterFile));
    std::vector<std::string> groups;
    const QDomNodeList ids = chapter.documentElement().elementsByTagName("QuestionGroup");
    for (int i = 0; i < ids.size(); ++i)
        groups.push_back(str(ids.at(i).firstChildElement("Id").text()));
    ASSERT_GE(groups.size(), 2u);
    std::vector<std::string> markers;
    const QString questions = QString::fromUtf8(testsupport::readAll(module + "/instructions_source/questions.html"));
    QRegExp marker(QStringLiteral("<!--\\s*QUESTIONGROUP\\s*(\\w*)\\s*-->"));
    for (int at = marker.indexIn(questions); at >= 0; at = marker.indexIn(questions, at + 1))
        markers.push_back(str(marker.cap(1)));
    EXPECT_EQ(markers, groups);
    EXPECT_THAT(str(questions), ::testing::HasSubstr("</body>"));
}

} // namespace
