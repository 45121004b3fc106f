// The folder copy of the command line as the program has it, with the
// chapter tools installed: what it prints, and what it refuses to write.
#include "ToolsTestSupport.h"

#include <QFile>
#include <QFileInfo>

namespace {

using toolstest::runTool;

// Runs the command line's folder copy over a small source tree in a temporary folder, with a link
// planted either in the destination or in the source, and checks the exit code, the printed text
// and the files left behind. Each source file holds its own relative path as text, so a copied
// file also shows which source it came from.
class CopyDirTool : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char *file : {"src/a.txt", "src/sub/b.txt", "outside/kept.txt"})
            ASSERT_TRUE(testsupport::writeAll(path(file), file));
        // The destination has to exist before the copy, because a test puts a link inside it
        // first.
        ASSERT_TRUE(QDir().mkpath(path("dst")));
    }
    QString path(const QString &relative) const { return dir.path() + "/" + relative; }
    QStringList copyDir(const QStringList &flags) const
    {
        return QStringList{"copy_dir", "-src", path("src"), "-dest", path("dst")} + flags;
    }

    QTemporaryDir dir;
};

TEST_F(CopyDirTool, NeverWritesThroughALinkInTheDestination)
{
    // The link has the name of the source's subfolder, so a copy that followed it would put
    // src/sub/b.txt at outside/b.txt.
    ASSERT_TRUE(QFile::link(path("outside"), path("dst/sub")));
    const toolstest::ToolResult result = runTool(copyDir({"-recurse", "-overwritefiles"}));
    EXPECT_EQ(result.code, 1) << result.printed;
    EXPECT_FALSE(QFileInfo::exists(path("outside/b.txt"))) << "nothing lands outside the destination";
    EXPECT_THAT(result.printed, ::testing::HasSubstr("Copying files/directories:\n\tsource path: "
                                                     + path("src").toStdString() + "\n"));
    EXPECT_THAT(result.printed, ::testing::HasSubstr("ERROR: Destination directory is a link, nothing is written "
                                                     "through it: "
                                                     + path("dst/sub").toStdString() + "\n"));
    EXPECT_THAT(result.printed, ::testing::HasSubstr("Usage: path_to_Quenlark copy_dir"));
    EXPECT_EQ(testsupport::readAll(path("dst/a.txt")), "src/a.txt") << "the rest is copied";
}

TEST_F(CopyDirTool, DoesNotFollowALinkedSourceFolder)
{
    ASSERT_TRUE(QFile::link(path("outside"), path("src/linked")));
    const toolstest::ToolResult result = runTool(copyDir({"-recurse"}));
    EXPECT_EQ(result.code, 0) << result.printed;
    // QFileInfo::exists follows links and the outside folder exists, so both a copied folder and a
    // recreated link would fail this check.
    EXPECT_FALSE(QFileInfo::exists(path("dst/linked")));
    EXPECT_THAT(result.printed,
                ::testing::HasSubstr("\tSkipped " + path("src/linked").toStdString() + ": links are not copied\n"));
    EXPECT_EQ(testsupport::readAll(path("dst/sub/b.txt")), "src/sub/b.txt");
}

} // namespace
