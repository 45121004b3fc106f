// The drawing tool's share of a lab load: with a window, the lab's fonts and
// named images reach the lab drawing tool, which each load empties first.
#include "LoadingTestSupport.h"

#include "app/lab/DrawToolParts.h"
#include "app/runtime/QuitReleases.h"
#include "jovTools/ui/jovGraphicsTool.h"

#include <QImage>

using jovTools::jovGraphicsTool;
using jovTools::jovString;

namespace {

// Sets up a throwaway base folder with one small lab, "m", and installs the draw tool parts for
// it. A test decides through app.window whether those parts run, calls load(), and then reads what
// arrived in the global jovGraphicsTool.
class DrawToolPartsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        loadingtest::resetLoadingState();
        ASSERT_TRUE(temp.isValid());
        app.baseDir = path("");
        vornik::LabHost::install(&app);
        // The lambda captures nothing and asks the host at the time of the call, so image paths
        // follow whichever lab is current then.
        jovGraphicsTool::setLabPathFunction([] { return vornik::LabHost::get()->getCurrentLabPath(); });
        vornik::installDrawToolParts();
        write("labs/jovProps.xml", "<jovProperties/>");
        write("labs/m/Section_0/x.txt", "");
        // "broken" has no Point. The images differ in where their file lies: below images/, in a
        // subfolder of it, nowhere, and under a path given from the module or from the experiment
        // folder.
        write("labs/m/interface.xml",
              "<I><Font><Name>title</Name><Family>Serif</Family><Point>15</Point></Font>"
              "<Font><Name>broken</Name><Family>Serif</Family></Font>"
              "<LabImages><Image><Name>leaf</Name><File>leaf.png</File></Image>"
              "<Image><Name>tree</Name><File>tree.png</File></Image>"
              "<Image><Name>gone</Name><File>missing.png</File></Image>"
              "<Image><Name>pond</Name><File>images/leaf.png</File></Image>"
              "<Image><Name>sky</Name><File>pictures/sky.png</File></Image></LabImages></I>");
        // The sizes differ so that a test can tell from the width which file was read: 5 means
        // tree.png.
        image("labs/m/images/leaf.png", 3);
        image("labs/m/images/shared/tree.png", 5);
        image("labs/m/Section_0/pictures/sky.png", 4);
    }
    void TearDown() override
    {
        // Has to come before QuitReleases::reset(), while the list can still name the release of a
        // tool that the parts made.
        runQuitRelease();
        jovGraphicsTool::setLabPathFunction(nullptr);
        app.deleteModel("ALL_MODELS");
        app.releaseDeletedModels();
        vornik::QuitReleases::reset();
        loadingtest::resetLoadingState();
    }

    jovString path(const char *relative) const
    {
        return jovString(temp.path().toUtf8()) + (*relative ? "/" : "") + relative;
    }
    void write(const char *relative, const std::string &text)
    {
        loadingtest::writeFile(temp.path() + "/" + relative, text);
    }
    void image(const char *relative, int size)
    {
        // QImage::save() makes no folders, so the empty file is written first to bring them into
        // being; the picture then replaces it.
        loadingtest::writeFile(temp.path() + "/" + relative, "");
        QImage picture(size, size, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        ASSERT_TRUE(picture.save(temp.path() + "/" + relative));
    }
    bool load()
    {
        vornik::ExperimentLoader loader;
        testing::internal::CaptureStdout();
        const bool loaded = loader.loadLabAtPath(path("labs/m"), jovString(), false);
        testing::internal::GetCapturedStdout();
        return loaded;
    }
    void runQuitRelease()
    {
        for (const vornik::QuitRelease &release : vornik::QuitReleases::list()) {
            if (release.name == "draw tool")
                release.release();
        }
    }

    QTemporaryDir temp;
    // Declared before app, which keeps its address, so it is also destroyed after app.
    loadingtest::Trace trace;
    loadingtest::TestApp app{&trace};
};

TEST_F(DrawToolPartsTest, ALabLoadFillsTheLabDrawingToolWithItsFontsAndImages)
{
    // Without a window the parts do not run.
    ASSERT_TRUE(load());
    EXPECT_EQ(jovGraphicsTool::sGraphicsTool, nullptr);

    app.window = true;
    ASSERT_TRUE(load());
    jovGraphicsTool *tool = jovGraphicsTool::sGraphicsTool;
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(vornik::labDrawingTool(), tool);
    jovTools::jovFontConfig title;
    ASSERT_TRUE(tool->getFontConfig("title", &title));
    EXPECT_FLOAT_EQ(title.pointSize, 15.0f);
    EXPECT_FALSE(tool->getFontConfig("broken", &title));
    EXPECT_EQ(tool->getImagePathForImage("leaf"), path("labs/m/images/leaf.png"));
    EXPECT_EQ(tool->getImagePathForImage("tree"), path("labs/m/images/shared/tree.png"));
    // A listed file that is found nowhere gives an empty path, not a guessed one.
    EXPECT_EQ(tool->getImagePathForImage("gone"), jovString());
    // A file named from the module's or the experiment's folder.
    EXPECT_EQ(tool->getImagePathForImage("pond"), path("labs/m/images/leaf.png"));
    EXPECT_EQ(tool->getImagePathForImage("sky"), path("labs/m/Section_0/pictures/sky.png"));
    ASSERT_NE(tool->getImage("tree"), nullptr);
    EXPECT_EQ(tool->getImage("tree")->width(), 5);

    // The next load empties the store before it loads the lab's images.
    tool->addImage("stale", new QImage(2, 2, QImage::Format_ARGB32));
    ASSERT_TRUE(load());
    // The second load keeps the same tool object and empties its store, so pointers to the tool
    // stay good across loads while pointers to its images do not.
    EXPECT_EQ(jovGraphicsTool::sGraphicsTool, tool);
    EXPECT_EQ(tool->getImage("stale"), nullptr);
    EXPECT_NE(tool->getImage("leaf"), nullptr);

    // A tool made here is released at quit.
    runQuitRelease();
    EXPECT_EQ(jovGraphicsTool::sGraphicsTool, nullptr);
}

TEST_F(DrawToolPartsTest, ALoadFillsTheToolAlreadyGlobal)
{
    // This tool is the global one before the load, so the parts fill it instead of making their
    // own, and the quit release must not touch an object on the stack.
    jovGraphicsTool own(true);
    app.window = true;
    ASSERT_TRUE(load());
    EXPECT_EQ(jovGraphicsTool::sGraphicsTool, &own);
    EXPECT_TRUE(own.getFontConfig("title", nullptr));
    EXPECT_NE(own.getImage("leaf"), nullptr);
    runQuitRelease(); // not made here: left alone
    EXPECT_EQ(jovGraphicsTool::sGraphicsTool, &own);
}

} // namespace
