// The course performer's authoring windows reach the main window's: the
// question editor of the authoring tools opened through it, and the chapter
// preparation dialog only when one can be made.
#include "LabWindowTestSupport.h"

#include "app/runtime/AuthoringWindows.h"
#include "ui/shell/AuthoringWindowsConnection.h"

using namespace labwindowtest;
using vornik::MainFrame;

namespace {

// Stands in for the chapter dialog: open() shows nothing and only appends "dialog:" plus the path
// it was given, so the test can read openings back in order.
class RecordingAuthoringWindow : public vornik::MainFrameAuthoringWindow
{
public:
    explicit RecordingAuthoringWindow(std::vector<std::string> *log) : mLog(log) {}
    void open(const jovString &labPath) override { mLog->push_back("dialog:" + str(labPath)); }

private:
    // Not owned; the log must outlive each call to open().
    std::vector<std::string> *mLog;
};

TEST(AuthoringWindowsTest, TheMainWindowOpensTheAuthoringToolsWindows)
{
    LabWindowScope window;
    std::vector<std::string> log;
    vornik::installMainWindowAuthoring([&](const jovString &labPath) { log.push_back("editor:" + str(labPath)); });

    ASSERT_TRUE(vornik::authoringWindows().editQuestions);
    EXPECT_TRUE(vornik::authoringWindows().editQuestions());
    EXPECT_TRUE(vornik::authoringWindows().editQuestions());
    EXPECT_EQ(log, (std::vector<std::string>{"editor:", "editor:"})) << "made once, opened each time";

    ASSERT_TRUE(vornik::authoringWindows().prepareChapter);
    // Has to run before makeChapterDialog is set below. The refusal must not stick, as the same
    // callback succeeds once a factory exists.
    EXPECT_FALSE(vornik::authoringWindows().prepareChapter()) << "no dialog to make";
    int made = 0;
    MainFrame::extensions().makeChapterDialog = [&](const jovString &, const jovString &) {
        ++made;
        return std::make_unique<RecordingAuthoringWindow>(&log);
    };
    EXPECT_TRUE(vornik::authoringWindows().prepareChapter());
    EXPECT_TRUE(vornik::authoringWindows().prepareChapter());
    // Two openings but one factory call: the first window is kept and gets open() again, hence two
    // "dialog:" entries.
    EXPECT_EQ(1, made);
    EXPECT_EQ(log, (std::vector<std::string>{"editor:", "editor:", "dialog:", "dialog:"}));
    // The callbacks live in shared state, so they are replaced with a default set before this
    // test's locals go away.
    vornik::authoringWindows() = vornik::AuthoringWindows();
}

} // namespace
