/*
 * Fills the hooks through which the course performer reaches the main window's authoring windows.
 * The question editor's maker is stored in the main window's extensions, and both commands look
 * there for a maker before they act.
 */
#include "ui/shell/AuthoringWindowsConnection.h"

#include "app/runtime/AuthoringWindows.h"
#include "ui/shell/MainFrame.h"

#include <memory>

namespace vornik {

namespace {

// An authoring window opened through a function.
class OpeningWindow : public MainFrameAuthoringWindow
{
public:
    explicit OpeningWindow(std::function<void(const jovTools::jovString &)> open) : mOpen(std::move(open)) {}
    void open(const jovTools::jovString &labPath) override { mOpen(labPath); }

private:
    std::function<void(const jovTools::jovString &)> mOpen;
};

} // namespace

void installMainWindowAuthoring(std::function<void(const jovTools::jovString &labPath)> openQuestionEditor)
{
    // An empty function leaves any maker set earlier in place.
    if (openQuestionEditor) {
        // Captured by value, so the maker outlives this call and can make more than one window.
        MainFrame::extensions().makeQuestionEditor = [openQuestionEditor]() -> std::unique_ptr<MainFrameAuthoringWindow> {
            return std::make_unique<OpeningWindow>(openQuestionEditor);
        };
    }
    authoringWindows().prepareChapter = [] {
        // Tested at each call, not at installation, so a dialog maker installed later still
        // counts; false means nothing was opened.
        if (!MainFrame::extensions().makeChapterDialog)
            return false;
        MainFrame::getMainFrame()->prepareChapter();
        return true;
    };
    authoringWindows().editQuestions = [] {
        if (!MainFrame::extensions().makeQuestionEditor)
            return false;
        MainFrame::getMainFrame()->editQuestions();
        return true;
    };
}

} // namespace vornik
