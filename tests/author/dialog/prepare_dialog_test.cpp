// The chapter preparation dialog: its form, the folder and module checks,
// the folder choosers, the combo action, and runs on worker threads that
// always return the dialog to its idle state.
#include "../prepare/PrepareTestSupport.h"

#include "app/runtime/AppServices.h"
#include "author/dialog/PrepareChapterContentDialog.h"
#include "jovTools/events/Broadcaster.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThread>
#include <QUrl>
#include <QImage>
#include <QSet>

#include <functional>

namespace {

using jovTools::jovString;
using preparetest::str;
using vornik::PrepareChapterContentDialog;

// Runs the event loop (deferred deletions too) until the condition holds.
bool waitUntil(const std::function<bool()> &condition, int limitMs = 20000)
{
    // The condition is tested before the clock, so one that already holds returns at once without
    // touching the event loop, and one that became true during a slow last pass still counts as
    // success.
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // When no event loop is running, processEvents leaves objects released with deleteLater
        // alive. Sending the DeferredDelete events here is what lets a wait for a deleted thread
        // end before its limit.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // processEvents returns as soon as nothing is pending, so without the short sleep the loop
        // would spin and compete with the worker thread it waits for.
        QThread::msleep(2);
    }
    return true;
}

// The distinct colours painted in a rectangle of the widget.
int coloursIn(QWidget &widget, const QRect &rect)
{
    // A new QImage has undefined pixels, so it is filled before painting. render() also works on a
    // widget that was never shown, and it leaves out hidden children; the check of the log button
    // rests on that.
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    widget.render(&image);
    QSet<QRgb> colours;
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence "<=".
    // For QRect(260, 600, 113, 32) the loops cover x 260 to 372 and y 600 to 631.
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x)
            colours.insert(image.pixel(x, y));
    }
    return colours.size();
}

// Collects the "PrepareContentComplete" broadcasts.
class CompletionListener : public jovTools::Listener
{
public:
    // Registration happens in the constructor, so a test creates the listener before the click
    // whose broadcast it wants to see.
    CompletionListener() { registerAsListener("PrepareContentComplete", "ALL_MODELS"); }
    void listen(ListenerEvent event, void *) override
    {
        // The values are copied into strings during the call, in the fixed order module name,
        // module path, xslt folder; the tests compare whole rows in that order.
        events.push_back({str(event.getArgumentValueForKey("Module")),
                          str(event.getArgumentValueForKey("ModulePath")),
                          str(event.getArgumentValueForKey("XsltDir"))});
    }
    std::vector<std::vector<std::string>> events;
};

// A base folder with "labs" (modules "Beta", "Foo-IOS" and "alpha", a hidden
// folder and a file) and "xslt"; the folder choosers and the combo action go
// to the test, and opened files are recorded.
class DialogFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        labs = dir.path() + "/labs";
        xslt = dir.path() + "/xslt";
        // mkpath makes missing parents, so "labs" itself comes from its first sub-folder. A failed
        // ASSERT in SetUp makes googletest skip the test body, so no test runs on half a tree.
        for (const char *folder : {"labs/Beta", "labs/Foo-IOS", "labs/alpha", "labs/.hidden", "xslt"})
            ASSERT_TRUE(QDir(dir.path()).mkpath(folder));
        ASSERT_TRUE(testsupport::writeAll(labs + "/notes.txt", "x"));
        // The hooks installed here are static or application-wide and capture this fixture, so
        // TearDown has to clear them before the fixture is destroyed. The chooser reads "chosen"
        // at the moment of the click, which lets a test change the answer between two clicks.
        PrepareChapterContentDialog::setFolderChooser([this](QWidget *, const QString &caption) {
            captions.push_back(str(caption));
            return chosen;
        });
        PrepareChapterContentDialog::setActionPerformer([this](const jovString &action) {
            actions.push_back(str(action));
        });
        // Returning true reports the file as opened while nothing is launched on the desktop; the
        // recorded local path is what the tests compare.
        vornik::appServices().openUrl = [this](const QUrl &url) {
            opened.push_back(str(url.toLocalFile()));
            return true;
        };
    }
    void TearDown() override
    {
        PrepareChapterContentDialog::setFolderChooser(nullptr);
        PrepareChapterContentDialog::setActionPerformer(nullptr);
        vornik::appServices().openUrl = nullptr;
        // Override cursors form a stack and one restore removes one entry. Emptying it keeps a
        // test that failed in mid-run from breaking the next test's check that no override cursor
        // is set.
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }

    // Finds a widget by object name and type. A miss is recorded as a failure and null is
    // returned, so code that uses the result directly depends on the widget being there.
    template <typename T>
    static T *child(PrepareChapterContentDialog &dialog, const char *name)
    {
        T *widget = dialog.findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    static std::string status(PrepareChapterContentDialog &dialog)
    {
        return str(child<QPlainTextEdit>(dialog, "statusMessagesTextEdit")->toPlainText());
    }
    // Returns the items in the order the combo box holds them, so comparing the result checks the
    // sorting as well as the selection of folders.
    static std::vector<std::string> modules(PrepareChapterContentDialog &dialog)
    {
        std::vector<std::string> items;
        auto *list = child<QComboBox>(dialog, "moduleListComboBox");
        for (int i = 0; i < list->count(); ++i)
            items.push_back(str(list->itemText(i)));
        return items;
    }
    static void chooseModule(PrepareChapterContentDialog &dialog, const char *name)
    {
        auto *list = child<QComboBox>(dialog, "moduleListComboBox");
        // findText gives -1 for an unknown name, and setting index -1 clears the selection. The
        // text is then empty and the assertion below reports it, though it leaves just this helper
        // and not the calling test.
        list->setCurrentIndex(list->findText(QString::fromLatin1(name)));
        ASSERT_EQ(str(list->currentText()), name);
    }
    static bool idle(PrepareChapterContentDialog &dialog)
    {
        // Both conditions are needed: the flag tells that the run is over, the null thread that
        // the dialog has let go of its worker.
        return !dialog.isRunning() && dialog.runThread() == nullptr;
    }
    // Gives a module a minimal chapter file. The tests whose full preparation reaches its end call
    // this first; the one that expects an early stop leaves the module folder empty.
    void writeChapter(const char *module)
    {
        ASSERT_TRUE(testsupport::writeAll(labs + "/" + module + "/instructions_source/chapter.xml",
                                          "<Chapter><series>tut</series><feature_set>plain</feature_set></Chapter>\n"));
    }

    // Removed together with the fixture, which is after the test body and its local dialog are
    // gone, so a run never loses its folders while the dialog waits for it.
    QTemporaryDir dir;
    QString labs;
    QString xslt;
    // Null until a test sets it, which the dialog sees as a cancelled chooser.
    QString chosen;
    std::vector<std::string> captions;
    std::vector<std::string> actions;
    std::vector<std::string> opened;
};

TEST_F(DialogFixture, TheFormHasItsWidgetsInPlace)
{
    PrepareChapterContentDialog dialog(nullptr, jovString(xslt), jovString(labs));
    EXPECT_EQ(str(dialog.windowTitle()), "Prepare Chapter Content");
    EXPECT_EQ(dialog.size(), QSize(640, 640));
    const struct
    {
        const char *name;
        QRect geometry;
        const char *text;
    } kWidgets[] = {
        {"xslFolderLabel", {40, 20, 111, 16}, "xslt Folder Path:"},
        {"browseXslPathButton", {160, 50, 113, 32}, "Browse..."},
        {"labsFolderLabel", {40, 110, 111, 16}, "labs Folder Path:"},
        {"browseLabsPathButton", {160, 140, 113, 32}, "Browse..."},
        {"chooseLabel", {40, 180, 111, 71}, "Choose a module (chapter or lab):"},
        {"prepareButtonFull", {70, 240, 171, 32}, "Prepare Content"},
        {"useDazCombo", {240, 239, 121, 31}, "Use DazCombo"},
        {"makePrintableButton", {410, 240, 166, 32}, "Make Printable Instrux"},
        {"statusLabel", {40, 280, 121, 16}, "Status Messages:"},
        {"openLogButton", {260, 600, 113, 32}, "Open Log"},
    };
    // The widgets are looked up as plain QWidget and their caption is read through the property
    // system, so one loop serves labels, buttons and the check box. A widget without a "text"
    // property would give an empty string and fail the comparison.
    for (const auto &w : kWidgets) {
        QWidget *widget = child<QWidget>(dialog, w.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->geometry(), w.geometry) << w.name;
        const QVariant text = widget->property("text");
        EXPECT_EQ(str(text.toString()), w.text) << w.name;
    }
    // These widgets hold changing content instead of a caption, so their geometry is checked apart
    // from the table.
    EXPECT_EQ(child<QWidget>(dialog, "xsltPathEdit")->geometry(), QRect(160, 20, 421, 22));
    EXPECT_EQ(child<QWidget>(dialog, "labsPathEdit")->geometry(), QRect(160, 110, 421, 22));
    EXPECT_EQ(child<QWidget>(dialog, "moduleListComboBox")->geometry(), QRect(160, 200, 261, 26));
    EXPECT_EQ(child<QWidget>(dialog, "statusMessagesTextEdit")->geometry(), QRect(40, 310, 541, 281));
    EXPECT_TRUE(child<QLineEdit>(dialog, "xsltPathEdit")->isReadOnly());
    EXPECT_TRUE(child<QPushButton>(dialog, "prepareButtonFull")->isDefault());
    EXPECT_FALSE(child<QCheckBox>(dialog, "useDazCombo")->isChecked());
    // The dialog is never shown here, so isVisible() would be false for every child. isHidden()
    // tells whether the button itself was hidden.
    EXPECT_TRUE(child<QWidget>(dialog, "openLogButton")->isHidden());
    EXPECT_EQ(status(dialog), "");
}

TEST_F(DialogFixture, FoldersAndModulesAreCheckedBeforeARun)
{
    {
        PrepareChapterContentDialog dialog(nullptr, jovString(xslt), jovString(labs));
        EXPECT_EQ(str(child<QLineEdit>(dialog, "xsltPathEdit")->text()), str(xslt));
        EXPECT_EQ(str(child<QLineEdit>(dialog, "labsPathEdit")->text()), str(labs));
        // Sub-folders only, hidden ones left out, in order of name with letter case respected.
        EXPECT_EQ(modules(dialog), (std::vector<std::string>{"Beta", "Foo-IOS", "alpha"}));
    }
    {
        // Neither folder exists. The xslt field stays empty instead of showing the bad path, and
        // the message names the xslt folder although labs is missing too, so the xslt check comes
        // first.
        PrepareChapterContentDialog dialog(nullptr, jovString(dir.path() + "/none/xslt"),
                                           jovString(dir.path() + "/none/labs"));
        EXPECT_EQ(str(child<QLineEdit>(dialog, "xsltPathEdit")->text()), "");
        EXPECT_TRUE(modules(dialog).empty());
        child<QPushButton>(dialog, "prepareButtonFull")->click();
        EXPECT_EQ(status(dialog), "Please identify the xslt directory path.");
    }
    // A labs folder of another name gives no modules and is refused.
    ASSERT_TRUE(QDir(dir.path()).mkpath("more/chapters"));
    {
        // "more" does have a sub-folder, "chapters", so the empty module list comes from the
        // folder's name and not from a lack of entries. The printable button is used here to show
        // that it goes through the same checks.
        PrepareChapterContentDialog dialog(nullptr, jovString(xslt), jovString(dir.path() + "/more"));
        EXPECT_TRUE(modules(dialog).empty());
        child<QPushButton>(dialog, "makePrintableButton")->click();
        EXPECT_EQ(status(dialog), "Please identify the labs directory path.");
    }
    // The chooser accepts an XSLT folder of another name; a run refuses it.
    ASSERT_TRUE(QDir(dir.path()).mkpath("stylesheets"));
    {
        PrepareChapterContentDialog dialog(nullptr, jovString(dir.path() + "/stylesheets"), jovString(labs));
        child<QPushButton>(dialog, "prepareButtonFull")->click();
        EXPECT_EQ(status(dialog), "Please identify the xslt directory path.");
    }
    // An empty module list is refused rather than running on the labs folder.
    ASSERT_TRUE(QDir(dir.path()).mkpath("empty/labs"));
    {
        // This folder has the right name and exists, so the first two checks pass and the refusal
        // comes from the module check.
        PrepareChapterContentDialog dialog(nullptr, jovString(xslt), jovString(dir.path() + "/empty/labs"));
        child<QPushButton>(dialog, "prepareButtonFull")->click();
        EXPECT_EQ(status(dialog), "Please select a valid module.");
        EXPECT_TRUE(idle(dialog));
    }
    // None of the refused clicks may leave a busy cursor behind or reach the combo action.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(actions.empty());
}

TEST_F(DialogFixture, TheFolderChoosersFillTheFields)
{
    PrepareChapterContentDialog dialog(nullptr, jovString(), jovString());
    // The answer has to be set before the click, because the chooser hook returns it while click()
    // is still running.
    chosen = labs;
    child<QPushButton>(dialog, "browseLabsPathButton")->click();
    EXPECT_EQ(str(child<QLineEdit>(dialog, "labsPathEdit")->text()), str(labs));
    EXPECT_EQ(modules(dialog), (std::vector<std::string>{"Beta", "Foo-IOS", "alpha"}));
    chosen = xslt;
    child<QPushButton>(dialog, "browseXslPathButton")->click();
    EXPECT_EQ(str(child<QLineEdit>(dialog, "xsltPathEdit")->text()), str(xslt));

    // Cancelled, or a folder that does not exist: nothing changes.
    for (const QString &answer : {QString(), dir.path() + "/gone"}) {
        // A null string is what a cancelled chooser returns. Both buttons are pressed for both
        // answers, so the labs and the xslt field are each shown to keep their earlier value.
        chosen = answer;
        child<QPushButton>(dialog, "browseLabsPathButton")->click();
        child<QPushButton>(dialog, "browseXslPathButton")->click();
        EXPECT_EQ(str(child<QLineEdit>(dialog, "labsPathEdit")->text()), str(labs));
        EXPECT_EQ(str(child<QLineEdit>(dialog, "xsltPathEdit")->text()), str(xslt));
        EXPECT_EQ(modules(dialog).size(), 3u);
    }
    // Six clicks were recorded: one per button at first, then two in each of the two passes above.
    // The labs button was pressed first, so entries 0 and 1 are the labs and the xslt caption.
    EXPECT_EQ(captions.front(), "Please select the labs directory");
    EXPECT_EQ(captions.at(1), "Please select the xslt directory");
}

TEST_F(DialogFixture, TheComboActionCompletesAtOnceAndDazOutputIsShown)
{
    CompletionListener completions;
    PrepareChapterContentDialog dialog(nullptr, jovString(xslt), jovString(labs));
    chooseModule(dialog, "alpha");
    child<QCheckBox>(dialog, "useDazCombo")->setChecked(true);
    // Nothing is painted where the hidden log button lies.
    const QRect logButton(260, 600, 113, 32);
    // A single colour means bare background. Once the button is shown, its frame and text bring in
    // more shades, hence more than two after the click.
    EXPECT_EQ(coloursIn(dialog, logButton), 1);
    child<QPushButton>(dialog, "prepareButtonFull")->click();
    EXPECT_GT(coloursIn(dialog, logButton), 2);

    const std::string module = str(labs) + "/alpha";
    // The action is one string with its parts separated by "*". For the module "alpha" the
    // modulepath part is the labs path followed by "/alpha", and the xslt folder comes last.
    EXPECT_EQ(actions, (std::vector<std::string>{"action=comboaction*id=Daz*modulepath=" + module + "*xsltdir="
                                                 + str(xslt)}));
    // No event loop runs between the click and these checks, so the completion broadcast, the
    // visible log button and the idle state must all be in place when click() returns.
    EXPECT_EQ(completions.events, (std::vector<std::vector<std::string>>{{"alpha", module, str(xslt)}}));
    EXPECT_FALSE(child<QWidget>(dialog, "openLogButton")->isHidden());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(idle(dialog));
    EXPECT_EQ(status(dialog), "Preparing module...");

    ListenerEventArgs args;
    // The single byte 0xe9 is an accented e in Latin-1 but is not valid UTF-8 on its own. Reading
    // the pane back as Latin-1 therefore fails if the dialog decodes the message as UTF-8. The
    // blank after it also ends the hex escape.
    args["Message"] = jovString(QByteArray("Combo step \xe9 done"));
    jovTools::Broadcaster::Broadcast("DazOutput", "ALL_MODELS", args);
    EXPECT_EQ(str(child<QPlainTextEdit>(dialog, "statusMessagesTextEdit")->toPlainText().toLatin1()),
              "Preparing module...\nCombo step \xe9 done");
}

TEST_F(DialogFixture, AFullRunThatStopsEarlyReturnsToIdle)
{
    CompletionListener completions;
    PrepareChapterContentDialog dialog(nullptr, jovString(xslt), jovString(labs));
    chooseModule(dialog, "Beta");
    child<QPushButton>(dialog, "prepareButtonFull")->click();
    // Nothing processes events between the click and these checks, so they see the dialog as the
    // click left it: running, with both start buttons disabled against a second run.
    EXPECT_TRUE(dialog.isRunning());
    EXPECT_FALSE(child<QPushButton>(dialog, "prepareButtonFull")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(dialog, "makePrintableButton")->isEnabled());

    // The worker's end reaches the dialog through the event loop, so the test has to keep that
    // loop turning; merely sleeping would not bring the dialog back to idle.
    ASSERT_TRUE(waitUntil([&] { return idle(dialog); }));
    EXPECT_TRUE(child<QPushButton>(dialog, "prepareButtonFull")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(dialog, "makePrintableButton")->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(child<QWidget>(dialog, "openLogButton")->isHidden());
    // A stopped run sends no completion and leaves the log button hidden; the user is told through
    // the status text, whose last line points to the log.
    EXPECT_TRUE(completions.events.empty());
    EXPECT_THAT(status(dialog), ::testing::HasSubstr("Chapter processing aborted."));
    EXPECT_THAT(status(dialog), ::testing::EndsWith("Processing stopped before it finished; see the log for details."));
}

TEST_F(DialogFixture, RunsPrepareAndPrintOnWorkerThreadsAndOpenTheLog)
{
    preparetest::StandInJava java;
    CompletionListener completions;
    writeChapter("Foo-IOS");
    // The two common folders hold differently named files, so the checks on "shared/templates" can
    // tell which of the two copies took place.
    ASSERT_TRUE(testsupport::writeAll(labs + "/common/templates/common.txt", "c"));
    ASSERT_TRUE(testsupport::writeAll(labs + "/common-iOS/templates/ios.txt", "i"));
    const std::string module = str(labs) + "/Foo-IOS";
    const std::string log = module + "/instructions_source/DAZLog.txt";

    PrepareChapterContentDialog dialog(nullptr, jovString(xslt), jovString(labs));
    chooseModule(dialog, "Foo-IOS");
    child<QPushButton>(dialog, "prepareButtonFull")->click();
    // Kept so that the refused second start can be recognised: a new run would show another thread
    // here.
    QThread *thread = dialog.runThread();
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(QApplication::overrideCursor(), nullptr);
    // A second start while the run goes on is refused.
    dialog.onPrepareButtonFull(false);
    dialog.onPrintableInstruxButton(false);
    EXPECT_EQ(dialog.runThread(), thread);

    ASSERT_TRUE(waitUntil([&] { return idle(dialog); }));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // One entry, although the preparation was asked for twice: the refused start must not add a
    // completion of its own.
    EXPECT_EQ(completions.events, (std::vector<std::vector<std::string>>{{"Foo-IOS", module, str(xslt)}}));
    EXPECT_THAT(status(dialog), ::testing::StartsWith("Preparing module...\nPreparing content for: Foo-IOS"));
    EXPECT_THAT(status(dialog), ::testing::EndsWith("Chapter content processing finished."));
    // The alternate common folder of an iOS module.
    EXPECT_TRUE(QFileInfo::exists(labs + "/Foo-IOS/shared/templates/ios.txt"));
    EXPECT_TRUE(QFileInfo::exists(labs + "/Foo-IOS/shared/templates/common.txt"));
    // The log file ends with the same closing line as the status pane, followed by an empty line.
    EXPECT_THAT(str(testsupport::readAll(QString::fromStdString(log))),
                ::testing::EndsWith("Chapter content processing finished.\n\n"));
    auto *openLog = child<QPushButton>(dialog, "openLogButton");
    EXPECT_FALSE(openLog->isHidden());
    openLog->click();
    EXPECT_EQ(opened, (std::vector<std::string>{log}));

    // A printable run of another (prepared) module keeps the log button and
    // the last full preparation's log and module.
    ASSERT_TRUE(QDir(labs).mkpath("alpha/instructions_source"));
    chooseModule(dialog, "alpha");
    child<QPushButton>(dialog, "makePrintableButton")->click();
    // Checked while the printable run is still going on, and again after it, so hiding the button
    // at the start of a run would be noticed.
    EXPECT_FALSE(openLog->isHidden());
    ASSERT_TRUE(waitUntil([&] { return idle(dialog); }));
    // The record of calls is not cleared between the two runs, so six is the total for the full
    // preparation and the printable run together.
    EXPECT_EQ(java.calls().size(), 6u);
    EXPECT_EQ(java.lastCall().back(), "modulepath=" + str(labs) + "/alpha");
    EXPECT_THAT(status(dialog), ::testing::EndsWith("Printable instructions processing finished."));
    EXPECT_FALSE(openLog->isHidden());
    ASSERT_EQ(completions.events.size(), 2u);
    EXPECT_EQ(completions.events.back(), (std::vector<std::string>{"Foo-IOS", module, str(xslt)}));
    openLog->click();
    EXPECT_EQ(opened.back(), log);
    // The printable run did write a log of its own, so the button opening the "Foo-IOS" log is a
    // choice and not the lack of another file.
    EXPECT_TRUE(QFileInfo::exists(labs + "/alpha/instructions_source/DAZLog.txt"));
}

TEST_F(DialogFixture, APrintableRunThatCannotStartReturnsToIdle)
{
    // Created here for its destructor, which puts the saved search path back after the line below
    // has replaced it.
    preparetest::StandInJava java;
    // No java on the search path at all.
    qputenv("PATH", QFile::encodeName(dir.path() + "/labs/Beta"));
    ASSERT_TRUE(QDir(labs).mkpath("Beta/instructions_source"));
    CompletionListener completions;
    PrepareChapterContentDialog dialog(nullptr, jovString(xslt), jovString(labs));
    chooseModule(dialog, "Beta");
    child<QPushButton>(dialog, "makePrintableButton")->click();
    ASSERT_TRUE(waitUntil([&] { return idle(dialog); }));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(completions.events.empty());
    EXPECT_THAT(status(dialog), ::testing::EndsWith("Processing stopped before it finished; see the log for details."));
    // The status pane just refers to the log; the reason, with the start of the command line, is
    // found in the log file.
    EXPECT_THAT(str(testsupport::readAll(labs + "/Beta/instructions_source/DAZLog.txt")),
                ::testing::HasSubstr("Error: Unable to start process: java -cp "));
}

} // namespace

namespace {

TEST_F(DialogFixture, ADialogClosedDuringARunWaitsForIt)
{
    preparetest::StandInJava java;
    // Each java call now sleeps for one second, which keeps the run going when the dialog is
    // destroyed a moment after the click.
    java.write(0, 1, "<html></html>\n");
    writeChapter("alpha");
    // A QPointer turns null when the thread object is deleted, so it can be asked after the dialog
    // is gone; a plain pointer might dangle by then.
    QPointer<QThread> thread;
    {
        // The inner block ends the dialog's life in mid-run, and its destructor is what has to
        // wait.
        PrepareChapterContentDialog dialog(nullptr, jovString(xslt), jovString(labs));
        chooseModule(dialog, "alpha");
        child<QPushButton>(dialog, "prepareButtonFull")->click();
        thread = dialog.runThread();
        ASSERT_FALSE(thread.isNull());
    }
    // The run has ended; its thread goes with the next deferred deletions.
    EXPECT_TRUE(thread.isNull() || thread->isFinished());
    ASSERT_TRUE(waitUntil([&] { return thread.isNull(); }));
    // The closing line shows that the run was allowed to finish and was not cut off when the
    // dialog went away.
    EXPECT_THAT(str(testsupport::readAll(labs + "/alpha/instructions_source/DAZLog.txt")),
                ::testing::EndsWith("Chapter content processing finished.\n\n"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
