// The main window's chapter preparation dialog comes from the maker handed
// to installChapterDialog: made once, for the XSLT folder beside the labs
// folder, and opened at each prepare-chapter command.
#include "LabWindowTestSupport.h"

#include "app/runtime/AuthoringWindows.h"
#include "ui/shell/AuthoringWindowsConnection.h"
#include "ui/shell/ChapterDialogConnection.h"

namespace chapterdialogtest {
namespace {

TEST(ChapterDialogConnection, TheMainWindowMakesTheDialogOnceAndOpensItEachTime)
{
    labwindowtest::LabWindowScope window;
    std::vector<std::string> made;
    int opened = 0;
    vornik::installChapterDialog([&](const jovTools::jovString &xslt, const jovTools::jovString &labs) {
        made.push_back(std::string(xslt.toCString()) + "|" + labs.toCString());
        return std::function<void(const jovTools::jovString &)>([&](const jovTools::jovString &) { ++opened; });
    });
    // The course-build action's entry reaches the dialog through the main window.
    vornik::installMainWindowAuthoring(nullptr);
    ASSERT_TRUE(vornik::authoringWindows().prepareChapter);
    EXPECT_TRUE(vornik::authoringWindows().prepareChapter());
    vornik::MainFrame::getMainFrame()->prepareChapter();
    vornik::authoringWindows() = vornik::AuthoringWindows();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made.front().substr(made.front().find('|') - 5), "/xslt|");
    EXPECT_EQ(opened, 2);
}

} // namespace
} // namespace chapterdialogtest
