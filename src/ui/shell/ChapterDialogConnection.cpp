/*
 * Adapts a dialog maker to the window interface the main window expects, wrapping the function it
 * returns in a small window object. Nothing is built at installation; the maker runs when the main
 * window asks.
 */
#include "ui/shell/ChapterDialogConnection.h"

#include "ui/shell/MainFrame.h"

#include <memory>

namespace vornik {

namespace {

// The dialog as the main window holds it; it lives as long as its opener.
class ChapterDialogWindow : public MainFrameAuthoringWindow
{
public:
    explicit ChapterDialogWindow(std::function<void(const jovTools::jovString &)> open) : mOpen(std::move(open)) {}
    void open(const jovTools::jovString &labPath) override
    {
        // Calling an empty std::function would throw.
        if (mOpen)
            mOpen(labPath);
    }

private:
    std::function<void(const jovTools::jovString &)> mOpen;
};

} // namespace

void installChapterDialog(ChapterDialogMaker makeDialog)
{
    if (!makeDialog) {
        // Clearing the entry makes later tests for a maker fail.
        MainFrame::extensions().makeChapterDialog = nullptr;
        return;
    }
    MainFrame::extensions().makeChapterDialog =
        [makeDialog](const jovTools::jovString &xsltFolder,
                     const jovTools::jovString &labsFolder) -> std::unique_ptr<MainFrameAuthoringWindow> {
        auto open = makeDialog(xsltFolder, labsFolder);
        // An empty opener becomes a null window.
        if (!open)
            return nullptr;
        return std::make_unique<ChapterDialogWindow>(std::move(open));
    };
}

} // namespace vornik
