// The lab window's commands for tab views and notes: pages added, activated
// and removed by action strings, saved to ".jovnote" files through the save
// dialog and loaded back, and sticky notes made on a view.
#include "FolderHost.h"
#include "LabWindowTestSupport.h"

#include "action/Action.h"
#include "action/ActionManager.h"
#include "action/Commands.h"
#include "app/runtime/ViewToolkitConnection.h"
#include "jovTools/files/jovPageFiles.h"
#include "jovTools/ui/jovNoteView.h"
#include "jovTools/ui/jovView.h"
#include "jovTools/ui/jovWidgetToolkit.h"
#include "ui/commands/TabCommands.h"
#include "ui/shell/InterfacePanel.h"
#include "ui/shell/TabView.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <deque>

namespace tabcommandstest {

using namespace labwindowtest;

namespace {

// Parses the action string, stamps it with who asked and calls the registered handler directly,
// returning its result. The tests read 0 as done and 1 as refused. A name without a handler gives
// -1, which matches neither expectation.
int perform(const std::string &text, vornik::ActionOrigin origin = vornik::ActionOrigin::Program)
{
    std::unique_ptr<vornik::Action> action(vornik::Action::actionFromUrl(jovString(text.c_str())));
    action->setOrigin(origin);
    const vornik::Command *command = vornik::Commands::find(action->getName());
    EXPECT_TRUE(command && command->handler) << text;
    return command && command->handler ? command->handler(action.get()) : -1;
}

// Answers the dialogs from a script and records what they were asked.
class ScriptedPrompts : public jovTools::jovPromptSink
{
public:
    // Remembers the sink that was in place and puts it back on destruction, so these objects must
    // be destroyed in the reverse order of their making.
    ScriptedPrompts() : mPrevious(jovTools::jovPrompt::sink()) { jovTools::jovPrompt::setSink(this); }
    ~ScriptedPrompts() override { jovTools::jovPrompt::setSink(mPrevious); }

    bool showAlert(const jovString &title, const jovString &message) override
    {
        // Title and message are joined with nothing between them, unlike the other records, which
        // put a bar between their parts. Expected texts must be written to match.
        asked.push_back("alert " + str(title) + str(message));
        return true;
    }
    // Takes the next scripted answer. With the script used up the answer is No, whatever default
    // the caller named; the default is only recorded, as the last part of the entry.
    bool askYesNo(const jovString &title, const jovString &text, bool noIsDefault, bool *yes) override
    {
        asked.push_back("yesno " + str(title) + "|" + str(text) + (noIsDefault ? "|no" : "|yes"));
        *yes = !yesAnswers.empty() && yesAnswers.front();
        if (!yesAnswers.empty())
            yesAnswers.pop_front();
        return true;
    }
    // This prompt and the string prompt below give an empty answer and leave no entry in asked, so
    // an empty record does not prove that neither was shown.
    bool askDiscrete(const jovString &, const std::vector<jovString> &, const jovString &, bool, bool,
                     jovString *answer) override
    {
        *answer = jovString();
        return true;
    }
    bool askForString(const jovString &, const jovString &, const jovString &, QWidget *, jovString *answer) override
    {
        *answer = jovString();
        return true;
    }
    // Records the kind of dialog, its title, its starting place and its filter, then hands out the
    // next scripted path. An empty script gives an empty path, which is how these tests cancel a
    // file dialog; the return value stays true even then.
    bool askForFile(bool save, const jovString &title, const jovString &start, const jovString &filter, bool, bool,
                    jovString *path) override
    {
        asked.push_back(std::string(save ? "save " : "open ") + str(title) + "|" + str(start) + "|" + str(filter));
        *path = files.empty() ? jovString() : jovString(files.front().c_str());
        if (!files.empty())
            files.pop_front();
        return true;
    }

    std::vector<std::string> asked;
    std::deque<bool> yesAnswers;
    std::deque<std::string> files;

private:
    jovTools::jovPromptSink *mPrevious;
};

// Installs the toolkit's makers for one test and afterwards sets the extensions shared by the
// views back to a default-constructed value, so that nothing installed here reaches a later test.
class ToolkitMakers
{
public:
    ToolkitMakers() { jovTools::jovWidgetToolkit::install(); }
    ~ToolkitMakers() { jovTools::jovView::extensions() = jovTools::jovViewExtensions(); }
};

// One panel with one tab view, wired to a temporary save folder. Members are destroyed from the
// last to the first, so the folder on disk goes after everything that might still write into it.
struct TabsLab
{
    TabsLab()
    {
        // One level down: what a page must not make beside it stays in the test's folder.
        saveFolder = dir.path().toStdString() + "/save";
        QDir().mkpath(QString::fromStdString(saveFolder));
        // The global hook captures this object, so a TabsLab must stay where it was built, and its
        // destructor has to replace the hook before the members go.
        vornik::tabSaveFolder() = [this] { return jovString(saveFolder.c_str()); };
        // The program's save folder, where pages write files.
        host.saveDir = jovString(saveFolder.c_str());
        vornik::ActionManager::setHost(&host);
        // The view is 300 high with a tab strip of 20, which leaves the 280 given to the page
        // template. Its id "tabs" and the template id "page" are the names the action strings
        // below use.
        auto element = xml("<InterfacePanel>" + screenRect(0, 0, 400, 300) + "<TabView><ViewId>tabs</ViewId>"
                           + screenRect(0, 0, 400, 300)
                           + "<TabHeight>20</TabHeight><ShowAddButton>false</ShowAddButton>"
                             "<ViewTemplate id=\"page\"><InterfacePanel>"
                           + screenRect(0, 0, 400, 280) + "</InterfacePanel></ViewTemplate></TabView></InterfacePanel>");
        panel = std::make_unique<vornik::InterfacePanel>(nullptr, window.tool(), element.get());
    }
    ~TabsLab()
    {
        // The panel goes first, while the drawing tool of the window, the host and the save folder
        // hook are all still in place. The two global hooks are cleared after it.
        panel.reset();
        vornik::tabSaveFolder() = [] { return jovString(); };
        vornik::ActionManager::setHost(nullptr);
    }
    // Looks the view up by id at each call instead of keeping a pointer. The result is null when
    // the panel made no such view, which the first test checks before using it.
    vornik::TabView *tabs() const { return dynamic_cast<vornik::TabView *>(jovViewable::getViewableForId("tabs")); }
    std::vector<std::string> labels() const
    {
        std::vector<std::string> result;
        for (vornik::Button *button : tabs()->getTabButtons())
            result.push_back(str(button->getLabel()));
        return result;
    }

    QTemporaryDir dir;
    std::string saveFolder;
    testsupport::FolderHost host;
    LabWindowScope window;
    ToolkitMakers makers;
    std::unique_ptr<vornik::InterfacePanel> panel;
};

} // namespace

TEST(TabCommandsTest, PagesAreAddedActivatedAndRemoved)
{
    TabsLab lab;
    ScriptedPrompts prompts;
    ASSERT_NE(lab.tabs(), nullptr);
    for (const char *label : {"One", "Two", "Three"})
        EXPECT_EQ(perform(std::string("action=addtab*tabview=tabs*template=page*label=") + label), 0);
    // An unknown template and an unknown tab view are both refused with 1, and the label counts
    // further down show that neither call added a page.
    EXPECT_EQ(perform("action=addtab*tabview=tabs*template=none*label=x"), 1);
    EXPECT_EQ(perform("action=addtab*tabview=nothing*template=page*label=x"), 1);
    // The index in an action string counts from 1, while getActiveIndex counts from 0: index=1
    // makes 0 active, and the label "Three" makes 2 active.
    EXPECT_EQ(perform("action=activatetab*tabview=tabs*index=1"), 0);
    EXPECT_EQ(lab.tabs()->getActiveIndex(), 0);
    EXPECT_EQ(perform("action=activatetab*tabview=tabs*label=Three"), 0);
    EXPECT_EQ(lab.tabs()->getActiveIndex(), 2);
    EXPECT_EQ(perform("action=activatetab*tabview=tabs*label=Four"), 1);
    EXPECT_EQ(perform("action=activatetab*tabview=tabs"), 1);

    // Removes "Two", the middle page. "Three" was active and must stay so although its place moves
    // from 2 to 1: the ACTIVE removal that follows takes it and leaves "One".
    EXPECT_EQ(perform("action=removetab*tabview=tabs*index=2"), 0);
    EXPECT_EQ(lab.labels(), (std::vector<std::string>{"One", "Three"}));
    EXPECT_EQ(perform("action=removetab*tabview=tabs*index=ACTIVE"), 0);
    ASSERT_EQ(lab.tabs()->getTabCount(), 1);
    EXPECT_EQ(lab.labels(), std::vector<std::string>{"One"});
    // A question declined keeps the page.
    prompts.yesAnswers = {false};
    // Declining is an answer and not a failure, so the command still returns 0. The recorded
    // question shows that No is the default for a removal.
    EXPECT_EQ(perform("action=removetab*tabview=tabs*prompt=Sure?"), 0);
    EXPECT_EQ(lab.tabs()->getTabCount(), 1);
    EXPECT_EQ(prompts.asked.back(), "yesno Delete?|Sure?|no");
    EXPECT_EQ(perform("action=removetab*tabview=none"), 1);
}

TEST(TabCommandsTest, SavedPagesLoadBackThroughTheDialogs)
{
    TabsLab lab;
    ScriptedPrompts prompts;
    perform("action=addtab*tabview=tabs*template=page*label=Pond");
    perform("action=addtab*tabview=tabs*template=page*label=Meadow");
    perform("action=activatetab*tabview=tabs*index=1");
    // With no folder in the action, files go to "tabs" under the save folder.
    const std::string folder = lab.saveFolder + "/tabs";

    // A file name beginning with CHOOSE_ asks through the save dialog. The scripted answer has no
    // ending, so ".jovnote" is added: "mine" becomes "mine.jovnote". The name offered is
    // "tabs.jovnote" and not the text after CHOOSE_.
    prompts.files = {folder + "/mine"};
    EXPECT_EQ(perform("action=savetabs*tabview=tabs*filename=CHOOSE_notes"), 0);
    EXPECT_EQ(prompts.asked.back(), "save |" + folder + "/tabs.jovnote|*.jovnote");
    EXPECT_TRUE(QFileInfo(QString::fromStdString(folder)).isDir()) << "the note folder is made";
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(folder + "/mine.jovnote")));

    // The ending is recognised in capitals too, so the chosen name is kept as it is and gets no
    // second ending.
    prompts.files = {folder + "/Big.JOVNOTE"};
    EXPECT_EQ(perform("action=savetabs*tabview=tabs*filename=CHOOSE_x"), 0);
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(folder + "/Big.JOVNOTE")));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(folder + "/Big.JOVNOTE.jovnote")));

    // An action without a file name also goes to the dialog; the empty script cancels it and the
    // command reports 1.
    prompts.files = {};
    EXPECT_EQ(perform("action=savetabs*tabview=tabs"), 1) << "cancelled";
    EXPECT_EQ(perform("action=savetabs*tabview=none*filename=x"), 1);

    // Answered No: straight to the open dialog.
    perform("action=removetab*tabview=tabs*index=1");
    ASSERT_EQ(lab.tabs()->getTabCount(), 1);
    prompts.asked.clear();
    prompts.yesAnswers = {false};
    prompts.files = {folder + "/mine.jovnote"};
    EXPECT_EQ(perform("action=loadtabs*tabview=tabs"), 0);
    ASSERT_EQ(prompts.asked.size(), 2u);
    EXPECT_EQ(prompts.asked[0],
              "yesno Save Tabs?|Did you want to save current tabs before loading new ones?|yes");
    EXPECT_EQ(prompts.asked[1], "open Open|" + folder + "|*.jovnote");
    // Loading replaces the pages instead of adding to them. Only "Meadow" was left before the
    // load, and afterwards there are the two saved pages, not three.
    EXPECT_EQ(lab.labels(), (std::vector<std::string>{"Pond", "Meadow"}));
    EXPECT_EQ(lab.tabs()->getActiveIndex(), 0);

    // Yes, then the save dialog cancelled: nothing loads.
    prompts.asked.clear();
    // The two questions counted below are whether to save and where to save. Cancelling the second
    // abandons the whole load with 1, so "Meadow", left alone by the removal, stays as it was.
    prompts.yesAnswers = {true};
    prompts.files = {};
    perform("action=removetab*tabview=tabs*index=1");
    EXPECT_EQ(perform("action=loadtabs*tabview=tabs"), 1);
    EXPECT_EQ(prompts.asked.size(), 2u) << "no open dialog";
    EXPECT_EQ(lab.labels(), std::vector<std::string>{"Meadow"});
}

// An archive holding a page's tab is a page's file wherever the lab saves
// it; of the lab's own tabs, the lab's again.
TEST(TabCommandsTest, AnArchiveHoldingAPagesTabIsThePagesWhereverItIsSaved)
{
    TabsLab lab;
    ScriptedPrompts prompts;
    QTemporaryDir elsewhere;
    // An absolute file name is used as it stands, here outside the save folder, which the lab's
    // own actions may do. Each save in this test writes over the same file.
    const std::string save = "action=savetabs*tabview=tabs*filename=" + elsewhere.path().toStdString() + "/notes";
    const auto listed = [&elsewhere] {
        return jovTools::pagefiles::pageCouldHaveWritten(jovString(elsewhere.path() + "/notes.jovnote"),
                                                         jovTools::pagefiles::WriteRoom());
    };
    perform("action=addtab*tabview=tabs*template=page*label=Pond");
    EXPECT_EQ(perform(save), 0);
    // A file whose tabs were all added by the program's own actions does not count as a page's.
    EXPECT_FALSE(listed());
    // One tab added with the Page origin is enough to change how the whole archive is judged,
    // although the save itself is still the program's.
    perform("action=addtab*tabview=tabs*template=page*label=Mine", vornik::ActionOrigin::Page);
    ASSERT_EQ(lab.labels(), (std::vector<std::string>{"Pond", "Mine"}));
    EXPECT_EQ(perform(save), 0);
    EXPECT_TRUE(listed());
    perform("action=removetab*tabview=tabs*index=2");
    EXPECT_EQ(perform(save), 0);
    // The judgement follows what the latest save holds, not what the file held before: once the
    // page's tab is gone, saving again takes the mark away.
    EXPECT_FALSE(listed());
}

TEST(TabCommandsTest, AGivenFileNameIsAFileOfTheNoteFolder)
{
    TabsLab lab;
    ScriptedPrompts prompts;
    perform("action=addtab*tabview=tabs*template=page*label=Pond");
    EXPECT_EQ(perform("action=savetabs*tabview=tabs*folder=book*filename=week1"), 0);
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(lab.saveFolder + "/book/week1.jovnote")));
    // A given file name needs no dialog, so no question may have been recorded by the save.
    EXPECT_TRUE(prompts.asked.empty());
    perform("action=removetab*tabview=tabs");
    // One scripted No serves both loads below. Whether the first load uses it up or leaves it, the
    // second reads No as well, since an empty script answers the same.
    prompts.yesAnswers = {false};
    EXPECT_EQ(perform("action=loadtabs*tabview=tabs*folder=book*filename=week1"), 0);
    EXPECT_EQ(lab.labels(), std::vector<std::string>{"Pond"});
    EXPECT_EQ(perform("action=loadtabs*tabview=tabs*folder=book*filename=missing"), 1);
    ASSERT_FALSE(prompts.asked.empty());
    // Searching backwards from position 0 can match only at the start, so this tests the beginning
    // of the alert and leaves the rest of its text free.
    EXPECT_EQ(prompts.asked.back().rfind("alert Unable to load: ", 0), 0u) << ::testing::PrintToString(prompts.asked);

    // A page saves only inside the save folder.
    QTemporaryDir elsewhere;
    const std::string outside = elsewhere.path().toStdString() + "/x";
    EXPECT_EQ(perform("action=savetabs*tabview=tabs*filename=" + outside, vornik::ActionOrigin::Page), 1);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(outside + ".jovnote")));
    EXPECT_EQ(perform("action=savetabs*tabview=tabs*filename=fine", vornik::ActionOrigin::Page), 0);
    // Nor does its folder lead anywhere else: out of the save folder, or
    // into the downloaded modules that the lab loader reads.
    const QString save = QString::fromStdString(lab.saveFolder);
    for (const char *folder : {"../made-by-page", "labs/marsh"}) {
        SCOPED_TRACE(folder);
        // Both ways to a file are tried, the name given outright and the dialog. The scripted path
        // lies in the refused folder, so choosing it there must not get round the refusal.
        for (const char *file : {"*filename=notes", "*filename=CHOOSE_notes"}) {
            prompts.files = {lab.saveFolder + "/" + folder + "/notes.jovnote"};
            EXPECT_EQ(perform(std::string("action=savetabs*tabview=tabs*folder=") + folder + file,
                              vornik::ActionOrigin::Page),
                      1);
        }
        // The refusal has to come before any folder is created; a check made only when the file is
        // written would leave an empty folder behind.
        EXPECT_FALSE(QFileInfo::exists(save + "/" + folder)) << "no folder is made";
    }
    // The lab's own controls keep saving where they name.
    EXPECT_EQ(perform("action=savetabs*tabview=tabs*folder=labs/marsh*filename=notes"), 0);
    EXPECT_TRUE(QFileInfo::exists(save + "/labs/marsh/notes.jovnote"));
}

TEST(TabCommandsTest, NotesAreMadeOnAView)
{
    TabsLab lab;
    auto element = xml("<InterfacePanel><ViewId>Board</ViewId>" + screenRect(0, 0, 300, 200) + "</InterfacePanel>");
    vornik::InterfacePanel board(nullptr, lab.window.tool(), element.get());
    board.getWidget()->show();
    // Qt gives the keyboard focus only inside an active window, so without this the focus check on
    // the new note could not succeed.
    QApplication::setActiveWindow(board.getWidget()->window());
    // The rectangle is left, top, right, bottom: 10,20,110,80 makes a note at (10, 20) that is 100
    // wide and 60 high.
    EXPECT_EQ(perform("action=createnote*parentview=Board*id=N1*rect=10,20,110,80*text=hello*edit=true"
                      "*backgroundcolor=1,0,0*resizecornersize=9"),
              0);
    auto *note = dynamic_cast<jovTools::jovNoteView *>(jovViewable::getViewableForId("N1"));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->geometry(), QRect(10, 20, 100, 60));
    // The text is also stored as a data value under the note's own id, where other parts can read
    // it.
    EXPECT_EQ(str(jovTools::jovDataHolder::getDataHolderValue("N1", "")), "hello");
    EXPECT_TRUE(note->isEditing());
    EXPECT_EQ(QApplication::focusWidget(), note) << "the new note takes the keys";
    EXPECT_EQ(note->getCornerSize(), 9);
    EXPECT_FLOAT_EQ(note->getBackgroundColor().red, 1.0f);

    // Three numbers do not make a rectangle. The command still succeeds with 0, using the zero
    // rectangle. The parent may be named by "parent" as well as "parentview", and without
    // edit=true the note does not open for typing.
    EXPECT_EQ(perform("action=createnote*parent=Board*id=N2*rect=10,20,30"), 0);
    auto *flat = dynamic_cast<jovTools::jovNoteView *>(jovViewable::getViewableForId("N2"));
    ASSERT_NE(flat, nullptr);
    // The all-zero rectangle: at the origin, as small as the note may be.
    EXPECT_EQ(flat->geometry().topLeft(), QPoint(0, 0));
    EXPECT_EQ(flat->geometry().size(), flat->minimumSize());
    EXPECT_FALSE(flat->isEditing());
    EXPECT_EQ(perform("action=createnote*parentview=Nobody"), 1);
}

} // namespace tabcommandstest
