// The prompt service in its printed, scripted and windowed forms, and the
// clipboard commands. Dialogs are built as the program builds them and then
// answered by a runner that shows them without a nested event loop.
#include "viewable_test_support.h"

#include "jovTools/ui/jovClipboard.h"
#include "jovTools/ui/jovMessageBoxPrompt.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/values/jovPageAccess.h"
#include "jovTools/values/jovProperty.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QDir>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>
#include "ProgramKeysCheck.h"

using jovTools::jovClipboard;
using jovTools::jovDataHolder;
using jovTools::jovMessageBoxPrompt;
using jovTools::jovPrompt;
using jovTools::jovString;
using viewtest::GuiScope;
using viewtest::PromptScope;
using viewtest::str;


// The run fails when the program read a key its table does not declare.
static const bool kProgramKeysChecked = testsupport::checkProgramKeysAtEnd();
namespace {

// Questions leave their result in this data holder as well as returning it, and the tests compare
// the two.
jovString answerHolder()
{
    return jovDataHolder::getDataHolderValue("PROMPT_USER_RESPONSE", "");
}

// What the function prints on standard output.
std::string printedBy(const std::function<void()> &run)
{
    QTemporaryFile file;
    // The function is not run in this case; the text returned matches no expected output, so the
    // failure names its cause.
    if (!file.open())
        return "<no temporary file>";
    // Text already waiting in the buffer belongs to the real output. Without this flush it would
    // end up in the file and in the result.
    std::fflush(stdout);
    const int saved = dup(fileno(stdout));
    // The swap is made on the file descriptor, beneath the C stream, so callers keep writing to
    // stdout as usual.
    dup2(file.handle(), fileno(stdout));
    run();
    // What the function printed may still sit in the buffer; it has to be written out before the
    // descriptor is put back, or it would go to the real output.
    std::fflush(stdout);
    dup2(saved, fileno(stdout));
    // dup2 made its own copy, so the spare descriptor is closed here; otherwise each call would
    // leak one.
    close(saved);
    // The duplicated descriptor shares its position with the file, which now stands behind the
    // printed text. Reading has to start over from the beginning.
    file.seek(0);
    return file.readAll().toStdString();
}

// The key goes to the dialog itself and not to one of its buttons, so the dialog decides what
// Return and Escape mean.
void pressKey(QWidget &widget, Qt::Key key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
}

// Runs every dialog of the presenter through the given answer.
class DialogScope
{
public:
    // Members are built before this body runs and destroyed after the destructor's body, so mGui
    // is in place both when the presenter is installed and when it is taken away. Tests set the
    // file dialog runner afterwards where they need one.
    explicit DialogScope(jovMessageBoxPrompt::DialogRunner runner)
    {
        jovMessageBoxPrompt::install();
        jovMessageBoxPrompt::setDialogRunner(std::move(runner));
    }
    // These settings are static and would outlive the test. The runners usually hold references to
    // locals of the test, so they must be gone before another dialog is asked for. The remembered
    // file folder is cleared as well.
    ~DialogScope()
    {
        jovMessageBoxPrompt::setDialogRunner(nullptr);
        jovMessageBoxPrompt::setFileDialogRunner(nullptr);
        jovPrompt::setSink(nullptr);
        jovPrompt::setFileDialogFolder(jovString());
    }
    // A copy would reset the shared runners when it was destroyed, while the original still relied
    // on them.
    DialogScope(const DialogScope &) = delete;
    DialogScope &operator=(const DialogScope &) = delete;

private:
    GuiScope mGui;
};

// Shows the dialog and presses the key in it.
jovMessageBoxPrompt::DialogRunner pressing(Qt::Key key)
{
    // The key is captured by value because the runner is called long after this function has
    // returned. The dialog is shown before the press, since a message box settles its default and
    // escape buttons on being shown.
    return [key](QDialog &dialog) {
        dialog.show();
        pressKey(dialog, key);
    };
}

TEST(PromptTest, WithoutAWindowAlertsPrintAndQuestionsAnswerEmpty)
{
    jovDataHolder::setDataHolderValue("animal", "fox", "");
    // With an empty second argument the first is taken as the text and the title stays empty,
    // hence the leading colon.
    EXPECT_EQ(printedBy([] { jovPrompt::alert("T", ""); }), ": T\n");
    // The printed form leaves the reference as it stands. The same kind of text is expanded in the
    // scripted and windowed forms tested further down.
    EXPECT_EQ(printedBy([] { jovPrompt::alert("Title", "Text $$_animal_$$"); }), "Title: Text $$_animal_$$\n");

    // The message-box presenter shows nothing without a window either.
    jovMessageBoxPrompt::install();
    EXPECT_EQ(printedBy([] { jovPrompt::alert("A", "B"); }), "A: B\n");
    // The yes/no question passes false, which makes Yes the default, and the string question
    // offers a start text. Neither comes back: without a window the answers are "no" and empty.
    const std::vector<std::pair<const char *, std::function<jovString()>>> questions = {
        {"yes/no", [] { return jovString(jovPrompt::askYesNoQuestion("t", "q", false) ? "yes" : "no"); }},
        {"discrete", [] { return jovPrompt::askDiscreteQuestion("q", "a,b", "a", false, false); }},
        {"string", [] { return jovPrompt::askForString("t", "l", "start"); }},
        {"file", [] { return jovPrompt::askForFile(true, "t", "/tmp", "*.xml", false, false); }},
    };
    for (const auto &question : questions) {
        SCOPED_TRACE(question.first);
        // The old value is planted so that a question which returned its answer but did not store
        // it would be noticed.
        jovDataHolder::setDataHolderValue("PROMPT_USER_RESPONSE", "old", "");
        const jovString answer = question.second();
        EXPECT_EQ(answer, std::string(question.first) == "yes/no" ? "no" : "");
        EXPECT_EQ(answerHolder(), answer);
    }
    // The sink is static, so the presenter installed above has to be taken out again for the tests
    // that follow.
    jovPrompt::setSink(nullptr);
}

TEST(PromptTest, ScriptedAnswersAreRecordedAndTextsExpanded)
{
    PromptScope scope;
    jovDataHolder::setDataHolderValue("animal", "fox", "");

    scope.prompt.yesAnswer = true;
    EXPECT_TRUE(jovPrompt::askYesNoQuestion("t", "q", true));
    EXPECT_EQ(answerHolder(), "yes");

    scope.prompt.textAnswer = "Green";
    // The reference stands in the question, in the list of choices and in the default, and each is
    // expanded before the prompt sees it: "Pick fox?", the choice "fox" and the default "fox".
    EXPECT_EQ(jovPrompt::askDiscreteQuestion("Pick $$_animal_$$?", "Red,$$_animal_$$,Blue", "$$_animal_$$", true, false), "Green");
    EXPECT_EQ(answerHolder(), "Green");
    EXPECT_EQ(scope.prompt.asked.back(), "Pick fox?|fox");
    EXPECT_EQ(scope.prompt.askedChoices, (std::vector<jovString>{"Red", "fox", "Blue"}));
    // An empty list of choices yields no choices at all, not one empty choice.
    jovPrompt::askDiscreteQuestion("Name?", "", "", false, false);
    EXPECT_TRUE(scope.prompt.askedChoices.empty()); // free text

    scope.prompt.textAnswer = "typed";
    EXPECT_EQ(jovPrompt::askForString("Title $$_animal_$$", "Label $$_animal_$$", "$$_animal_$$"), "typed");
    EXPECT_EQ(scope.prompt.asked.back(), "Title fox|Label fox|fox");
    EXPECT_EQ(answerHolder(), "typed");

    // A save path gets the filter's extension when it lacks it.
    struct Case
    {
        bool save;
        const char *answer, *filter, *result;
    };
    // With "*.xml" the path "/t/a" becomes "/t/a.xml". The ending is compared without its dot, so
    // "/t/axml" is left as it is. A filter of "*" names no extension, an empty answer stays empty
    // and a path to open is not changed. The filter's references are expanded first, which gives
    // ".fox" in the last case.
    const std::vector<Case> cases = {
        {true, "/t/a", "*.xml", "/t/a.xml"}, {true, "/t/axml", "*.xml", "/t/axml"},
        {true, "/t/a.xml", "*.xml", "/t/a.xml"}, {true, "/t/a", "*", "/t/a"},
        {true, "", "*.xml", ""},             {false, "/t/a", "*.xml", "/t/a"},
        {true, "/t/a", "*.$$_animal_$$", "/t/a.fox"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.answer) + " " + c.filter);
        scope.prompt.textAnswer = c.answer;
        EXPECT_EQ(jovPrompt::askForFile(c.save, "Save $$_animal_$$", "/$$_animal_$$", c.filter, false, false), c.result);
        EXPECT_EQ(answerHolder(), c.result);
    }
    // The last case shows that title, folder and filter are expanded alike before they reach the
    // prompt.
    EXPECT_EQ(scope.prompt.asked.back(), "Save fox|/fox|*.fox");
}

TEST(PromptTest, AccessibleAlertsAreSpokenWhenTheSpokenPromptIsThere)
{
    PromptScope scope;
    std::vector<std::string> spoken;
    // The callback writes to a local vector by reference, so it is removed below before the vector
    // goes out of scope.
    jovPrompt::setAccessiblePrompt([&](const jovString &message) { spoken.push_back(str(message)); });
    jovTools::jovProperty::setPropertyValue("accessible.enabled", "true");
    jovPrompt::alert("Heads up", "");
    // Turning the property off sends the second alert the usual way, and it also leaves the
    // setting off for later tests.
    jovTools::jovProperty::setPropertyValue("accessible.enabled", "false");
    jovPrompt::alert("Shown", "");
    jovPrompt::setAccessiblePrompt(nullptr);
    // Each alert takes exactly one way: the spoken one is missing from the recorded alerts, and
    // the shown one was not spoken.
    EXPECT_EQ(spoken, std::vector<std::string>{"Heads up"});
    EXPECT_EQ(scope.prompt.alerts, std::vector<std::string>{"Shown"});
}

TEST(PromptTest, TheButtonFormChoosesDefaultEscapeAndRoles)
{
    using Button = jovMessageBoxPrompt::ChoiceButton;
    // Writes each button as text, role number and flags, D for default and E for escape, so that
    // one string comparison covers the order, the roles and both flags.
    auto describe = [](const std::vector<Button> &buttons) {
        std::string text;
        for (const Button &b : buttons) {
            text += str(b.text) + ":" + std::to_string(int(b.role)) + (b.isDefault ? "D" : "") + (b.isEscape ? "E" : "")
                    + " ";
        }
        return text;
    };
    const int accept = QMessageBox::AcceptRole, reject = QMessageBox::RejectRole, none = QMessageBox::NoRole;
    auto row = [](const char *name, int role, const char *flags) {
        return std::string(name) + ":" + std::to_string(role) + flags + " ";
    };
    struct Case
    {
        std::vector<jovString> choices;
        const char *defaultChoice;
        std::string expected;
    };
    // Buttons come in the reverse order of the choices. With no default named, the last choice
    // becomes the default. The default gets the accept role unless it is a cancelling choice,
    // which has the reject role whatever its capitals. Of two cancelling choices the earlier in
    // the list answers Escape: "Cancel all", not "cancel". A default that is not among the
    // choices, such as "Z", falls back to the last one, but without the accept role.
    const std::vector<Case> cases = {
        {{"OK", "Cancel"}, "", row("Cancel", reject, "DE") + row("OK", none, "")},
        {{"Yes", "No", "Maybe"}, "", row("Maybe", accept, "D") + row("No", none, "") + row("Yes", none, "")},
        {{"Yes", "No", "Maybe"}, "No", row("Maybe", none, "") + row("No", accept, "D") + row("Yes", none, "")},
        {{"Keep", "Cancel all", "cancel"}, "Keep",
         row("cancel", reject, "") + row("Cancel all", reject, "E") + row("Keep", accept, "D")},
        {{"A", "B"}, "Z", row("B", none, "D") + row("A", none, "")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(describe(jovMessageBoxPrompt::choiceButtons(c.choices, c.defaultChoice)), c.expected);
    }

    const std::vector<jovString> colours = {"Red", "Green", "Blue"};
    // Without sorting the list is turned round, as the buttons are.
    const QStringList unsorted = jovMessageBoxPrompt::choiceListItems(colours, false);
    EXPECT_EQ(unsorted, (QStringList{"Blue", "Green", "Red"}));
    // Sorting goes by character code, so the capital C comes before a and b; merely reversed, the
    // list would be a, C, b.
    EXPECT_EQ(jovMessageBoxPrompt::choiceListItems({"b", "C", "a"}, true), (QStringList{"C", "a", "b"}));
    // The second argument picks the row to start on: Green is at index 1, and a choice that is not
    // in the list falls back to row 0.
    EXPECT_EQ(jovMessageBoxPrompt::choiceListCurrent(unsorted, "Green"), 1);
    EXPECT_EQ(jovMessageBoxPrompt::choiceListCurrent(unsorted, "Purple"), 0);
}

// An alert opens over the lab window while it is shown, else over the middle
// of the screen; a long text wraps first, and the box lies wholly on the
// screen wherever the window is.
TEST(PromptTest, AlertsOpenOverTheLabWindowAndWhollyOnTheScreen)
{
    struct Shown
    {
        QRect box;
        QWidget *parent = nullptr;
    };
    Shown shown;
    // The runner stands in for the modal loop: it shows the box, lets pending events settle its
    // place and size, records them, and closes the box so that the alert can return.
    DialogScope dialogs([&](QDialog &dialog) {
        dialog.show();
        QCoreApplication::processEvents();
        shown = Shown{dialog.geometry(), dialog.parentWidget()};
        dialog.close();
    });
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QString longText;
    // Far wider than the screen on one line; a few lines once wrapped.
    for (int i = 0; i < 8; ++i)
        longText += QStringLiteral("The model file names a rule that this program does not know. ");
    const jovString text(longText);

    QWidget lab;
    lab.resize(screen.width() / 2, screen.height() / 2);
    jovMessageBoxPrompt::setDefaultParent(&lab);
    struct Case
    {
        const char *label;
        bool labShown;
        QPoint labCorner;
    };
    // The lab is half the screen each way. From one eighth it ends at five eighths and lies wholly
    // on the screen; from three quarters it ends at five quarters, so half of its width and height
    // are off the edge. The last case does the same at the left and top.
    const Case cases[] = {
        {"before the lab window shows", false, QPoint()},
        {"over the lab window", true, screen.topLeft() + QPoint(screen.width() / 8, screen.height() / 8)},
        {"the lab window half off the screen's right and bottom edges", true,
         screen.topLeft() + QPoint(screen.width() * 3 / 4, screen.height() * 3 / 4)},
        {"the lab window half off the left and top", true, screen.topLeft() - QPoint(screen.width() / 4, screen.height() / 4)},
    };
    for (const Case &c : cases) {
        for (const jovString &message : {jovString("Saved."), text}) {
            SCOPED_TRACE(std::string(c.label) + (message.Length() > 10 ? ", long text" : ", short text"));
            lab.move(c.labCorner);
            lab.setVisible(c.labShown);
            // The move and the change of visibility have to take effect before the alert reads
            // where the lab window is.
            QCoreApplication::processEvents();
            // Cleared for each alert: if the runner were not called, the empty box would fail the
            // check against the screen instead of passing with the values of the round before.
            shown = Shown();
            jovPrompt::alert("MODEL ERROR", message);
            EXPECT_TRUE(screen.contains(shown.box)) << shown.box.x() << "," << shown.box.y() << " "
                                                     << shown.box.width() << "x" << shown.box.height();
            EXPECT_LT(shown.box.width(), screen.width()) << "the text wraps";
            // A lab window that is not shown is not used as the parent, even though it is set as
            // the default one.
            EXPECT_EQ(shown.parent, c.labShown ? &lab : nullptr);
            // Checked only while the lab is wholly on the screen. Elsewhere the box may be pushed
            // back inside the screen, and its centre can then leave the lab.
            if (c.labShown && screen.contains(lab.geometry())) {
                EXPECT_TRUE(lab.geometry().contains(shown.box.center())) << "over the lab window";
            }
        }
    }

    // The lab window goes while its alert is open: the box goes with it.
    auto *going = new QWidget;
    going->show();
    jovMessageBoxPrompt::setDefaultParent(going);
    jovMessageBoxPrompt::setDialogRunner([&](QDialog &) { delete going; });
    jovPrompt::alert("Closing", "The window closes.");
    // The default parent turns null by itself when the window is destroyed, so a later alert does
    // not open on a dead widget.
    EXPECT_EQ(jovMessageBoxPrompt::defaultParent(), nullptr);
}

TEST(PromptTest, MessageBoxesAnswerByTheirKeys)
{
    struct Case
    {
        const char *label;
        Qt::Key key;
        bool noIsDefault;
        bool yes;
    };
    // Return follows the default button, whichever it is. Escape answers no even though Yes is the
    // default in that case.
    const std::vector<Case> cases = {
        {"Return with No as default", Qt::Key_Return, true, false},
        {"Return with Yes as default", Qt::Key_Return, false, true},
        {"Escape", Qt::Key_Escape, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // Built anew for each case, and destroyed at the end of the round, so two scopes never
        // overlap in resetting the shared runners.
        DialogScope dialogs(pressing(c.key));
        EXPECT_EQ(jovPrompt::askYesNoQuestion("Title", "Sure?", c.noIsDefault), c.yes);
        EXPECT_EQ(answerHolder(), c.yes ? "yes" : "no");
    }

    // Buttons: Escape answers the cancelling choice, Return the default one.
    const std::vector<std::tuple<Qt::Key, const char *, const char *>> buttonCases = {
        {Qt::Key_Escape, "", "Cancel"},
        {Qt::Key_Return, "", "Cancel"},
        {Qt::Key_Return, "OK", "OK"},
    };
    for (const auto &c : buttonCases) {
        SCOPED_TRACE(std::get<2>(c));
        QString shownText;
        DialogScope dialogs([&](QDialog &dialog) {
            // The cast holds because a short list of choices is asked with buttons in a message
            // box; with the list form requested the dialog is a QInputDialog, as in the next test.
            shownText = static_cast<QMessageBox &>(dialog).text();
            dialog.show();
            pressKey(dialog, std::get<0>(c));
        });
        EXPECT_EQ(jovPrompt::askDiscreteQuestion("Go on?", "OK,Cancel", std::get<1>(c), false, false), std::get<2>(c));
        EXPECT_EQ(answerHolder(), std::get<2>(c));
        EXPECT_EQ(shownText, QString("Go on?"));
    }

    // The alert: the information box with the title and the text.
    QString shown;
    DialogScope dialogs([&](QDialog &dialog) {
        auto &box = static_cast<QMessageBox &>(dialog);
        // The contents are read before the key closes the box. The icon is added as a number so
        // that one string covers title, text and kind.
        shown = box.windowTitle() + "|" + box.text() + "|" + QString::number(int(box.icon()));
        dialog.show();
        pressKey(dialog, Qt::Key_Return);
    });
    jovDataHolder::setDataHolderValue("animal", "fox", "");
    jovPrompt::alert("About $$_animal_$$", "It is a $$_animal_$$");
    EXPECT_EQ(shown, QString("About fox|It is a fox|%1").arg(int(QMessageBox::Information)));
}

TEST(PromptTest, InputDialogsOfferTheirItemsAndTakeTheTypedText)
{
    QStringList offered;
    QString startText, label;
    jovString typed = "Green";
    bool accept = true;
    // The runner reads typed and accept by reference, so the test changes them between questions.
    // The start text has to be read before setTextValue overwrites it.
    DialogScope dialogs([&](QDialog &dialog) {
        auto &input = static_cast<QInputDialog &>(dialog);
        offered = input.comboBoxItems();
        startText = input.textValue();
        label = input.labelText();
        input.setTextValue(typed.toQString());
        accept ? input.accept() : input.reject();
    });

    EXPECT_EQ(jovPrompt::askDiscreteQuestion("Colour?", "Red,Green,Blue", "Red", true, false), "Green");
    EXPECT_EQ(offered, (QStringList{"Blue", "Green", "Red"}));
    EXPECT_EQ(startText, QString("Red"));
    // Purple is not offered, so the dialog starts on the first item of the list, Blue.
    jovPrompt::askDiscreteQuestion("Colour?", "Red,Green,Blue", "Purple", true, true);
    EXPECT_EQ(offered, (QStringList{"Blue", "Green", "Red"}));
    EXPECT_EQ(startText, QString("Blue"));

    typed = "my own words";
    // Without choices the question becomes the label of a free text field, and the default becomes
    // its start text.
    EXPECT_EQ(jovPrompt::askDiscreteQuestion("Say something", "", "hello", false, false), "my own words");
    EXPECT_EQ(startText, QString("hello"));
    EXPECT_EQ(label, QString("Say something"));

    typed = "Rex";
    EXPECT_EQ(jovPrompt::askForString("Name", "Your dog's name", "Fido"), "Rex");
    EXPECT_EQ(startText, QString("Fido"));
    accept = false;
    // A cancelled dialog answers with an empty string, not with the start text, although the
    // runner had set the field to "Rex" before rejecting it.
    EXPECT_EQ(jovPrompt::askForString("Name", "Your dog's name", "Fido"), "");
    EXPECT_EQ(answerHolder(), "");
}

// While a page's action waits on a dialog, the dialog's event loop runs the
// program's own work: nothing run there is taken for the page's, and the
// page's scope is back once the answer is in.
TEST(PromptTest, ADialogsEventLoopIsNotThePagesScope)
{
    // Collects one entry per dialog, so the comparison at the end also shows that each of the four
    // prompts really opened one.
    std::vector<bool> inPage;
    DialogScope dialogs([&](QDialog &dialog) {
        inPage.push_back(jovTools::pageaccess::inPageScope());
        dialog.reject();
    });
    jovMessageBoxPrompt::setFileDialogRunner(
        [&](jovMessageBoxPrompt::FileDialog, const QString &, const QString &, const QString &, QFileDialog::Options) {
            inPage.push_back(jovTools::pageaccess::inPageScope());
            // An empty list is what a cancelled file dialog gives.
            return QStringList();
        });
    // From here to the end of the test the code runs as a page's action, so an entry of true would
    // mean that the scope had leaked into a dialog.
    const jovTools::pageaccess::PageScope page(true);
    jovPrompt::alert("Title", "Text");
    jovPrompt::askYesNoQuestion("Title", "Sure?", true);
    jovPrompt::askForString("Name", "Your name", "");
    jovPrompt::askForFile(false, "Choose", "/start", "*.txt", false, false);
    EXPECT_EQ(inPage, std::vector<bool>(4, false));
    // The prompts have to put the page's scope back, not merely drop it; otherwise the rest of the
    // page's action would run as the program's own.
    EXPECT_TRUE(jovTools::pageaccess::inPageScope());
}

TEST(PromptTest, FileDialogsFollowTheKindOfChoice)
{
    // No runner for ordinary dialogs is needed here, since the file dialogs go through their own
    // runner, set below.
    DialogScope dialogs(nullptr);
    using Kind = jovMessageBoxPrompt::FileDialog;
    struct Asked
    {
        Kind kind;
        QString filter;
        bool dirsOnly;
    };
    Asked asked{};
    QStringList chosen;
    jovMessageBoxPrompt::setFileDialogRunner([&](Kind kind, const QString &caption, const QString &folder,
                                                 const QString &filter, QFileDialog::Options options) {
        asked = {kind, filter, options.testFlag(QFileDialog::ShowDirsOnly)};
        EXPECT_EQ(caption, QString("Choose"));
        EXPECT_EQ(folder, QString("/start"));
        return chosen;
    });
    struct Case
    {
        bool save, several, foldersOnly;
        Kind kind;
        bool filtered;
    };
    // Saving decides first, whatever the other two flags say. After that several files take
    // precedence over folders only, and folders only over a single file. Just the folder chooser
    // is given no filter, and the option to show folders only follows its flag for each kind.
    const std::vector<Case> cases = {
        {true, false, false, Kind::SaveFile, true},   {true, true, true, Kind::SaveFile, true},
        {false, true, false, Kind::OpenFiles, true},  {false, true, true, Kind::OpenFiles, true},
        {false, false, true, Kind::ExistingFolder, false}, {false, false, false, Kind::OpenFile, true},
    };
    chosen = QStringList{"/t/one.txt"};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.kind));
        jovPrompt::askForFile(c.save, "Choose", "/start", "*.txt", c.foldersOnly, c.several);
        EXPECT_EQ(asked.kind, c.kind);
        EXPECT_EQ(asked.dirsOnly, c.foldersOnly);
        EXPECT_EQ(asked.filter, c.filtered ? QString("*.txt") : QString());
    }

    chosen = QStringList{"/t/a b.txt", "/t/c.txt"};
    // Several paths come back as one string joined by commas, and a blank within a path is kept.
    EXPECT_EQ(jovPrompt::askForFile(false, "Choose", "/start", "*.txt", false, true), "/t/a b.txt,/t/c.txt");
    EXPECT_EQ(answerHolder(), "/t/a b.txt,/t/c.txt");
    chosen = QStringList();
    // Cancelling a save gives an empty answer; no extension is added to it, which would have made
    // it look like a file name.
    EXPECT_EQ(jovPrompt::askForFile(true, "Choose", "/start", "*.txt", false, false), "");
}

// A file dialog given no folder, or a relative one, starts where the
// student's files are (the folder of the file chosen last, else the folder
// the program set), never in the program's working folder.
TEST(PromptTest, FileDialogsStartInTheFolderSetOrTheOneChosenLast)
{
    DialogScope dialogs(nullptr);
    QTemporaryDir root;
    const QString save = root.path() + "/save";
    const QString runs = root.path() + "/runs";
    // The folders have to exist: a chosen path that is a folder is remembered as it is, while for
    // a file its parent is remembered.
    ASSERT_TRUE(QDir().mkpath(save + "/notes") && QDir().mkpath(runs));
    QString startedIn;
    QStringList chosen;
    jovMessageBoxPrompt::setFileDialogRunner([&](jovMessageBoxPrompt::FileDialog, const QString &,
                                                 const QString &folder, const QString &, QFileDialog::Options) {
        startedIn = folder;
        return chosen;
    });
    jovPrompt::setFileDialogFolder(jovString(save));
    struct Case
    {
        QStringList chosenBefore; // what the dialog before this one answered
        const char *given;
        QString start;
    };
    // The cases build on one another, so their order matters. Choosing runs/week1.sim makes runs
    // the start for that case, and the next one still starts there because nothing new was chosen.
    // A relative name is appended to the remembered folder, and an absolute path is used as given.
    // Of several files the first one decides, so a.sim in runs wins over b.sim in save.
    const Case cases[] = {
        {{}, "", save},
        {{}, "counts.txt", save + "/counts.txt"},
        {{}, "/elsewhere", "/elsewhere"},
        {{runs + "/week1.sim"}, "", runs},
        {{}, "", runs},
        {{save + "/notes"}, "", save + "/notes"},
        {{runs + "/a.sim", save + "/b.sim"}, "counts.txt", runs + "/counts.txt"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.given) + " after " + c.chosenBefore.join(",").toStdString());
        chosen = c.chosenBefore;
        // The first dialog plays the earlier choice and the second is the one examined. The second
        // is cancelled, so it leaves the remembered folder alone.
        jovPrompt::askForFile(false, "Choose", "", "", false, true);
        chosen.clear();
        jovPrompt::askForFile(true, "Choose", c.given, "", false, false);
        EXPECT_EQ(startedIn, c.start);
    }
    EXPECT_EQ(jovPrompt::fileDialogFolder(), jovString(runs));
    // Setting an empty folder also forgets the one chosen last; a relative name then comes back
    // unchanged.
    jovPrompt::setFileDialogFolder(jovString());
    EXPECT_EQ(jovPrompt::fileDialogFolder(), jovString());
    EXPECT_EQ(jovPrompt::fileDialogFolder("counts.txt"), jovString("counts.txt"));
}

TEST(ClipboardTest, CommandsGoToTheFocusWidgetByItsKind)
{
    QApplication::clipboard()->setText("before");
    // A widget left focused by an earlier test would receive the commands, and the checks without
    // a focus widget would mean nothing.
    if (QWidget *focus = QApplication::focusWidget())
        focus->clearFocus();
    ASSERT_EQ(QApplication::focusWidget(), nullptr);
    EXPECT_FALSE(jovClipboard::copy());
    EXPECT_FALSE(jovClipboard::paste());

    QWidget window;
    auto *button = new QPushButton("Press", &window);
    auto *edit = new QLineEdit("selected words", &window);
    auto *page = new QWidget(&window);
    page->setObjectName("page");
    auto *inner = new QWidget(page);
    // A plain QWidget does not take focus until its policy allows it; the page itself gets its
    // policy further down.
    inner->setFocusPolicy(Qt::StrongFocus);
    window.show();
    // The application has a focus widget only while one of its windows is active, so this comes
    // before the setFocus calls.
    QApplication::setActiveWindow(&window);

    std::vector<std::string> pageCommands;
    // The callback stands in for the web view and answers false for widgets that are not the page,
    // which tells the clipboard code to look elsewhere.
    jovClipboard::setWebViewCommand([&](QWidget *widget, jovClipboard::Command command) {
        if (widget->objectName() != "page")
            return false;
        pageCommands.push_back(command == jovClipboard::Command::Copy  ? "copy"
                               : command == jovClipboard::Command::Cut ? "cut"
                                                                       : "paste");
        return true;
    });

    button->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), button);
    // A button has nothing to copy: the command still reports true, but the clipboard keeps its
    // text.
    EXPECT_TRUE(jovClipboard::copy());
    EXPECT_EQ(QApplication::clipboard()->text(), QString("before"));

    edit->setFocus();
    edit->selectAll();
    EXPECT_TRUE(jovClipboard::copy());
    EXPECT_EQ(QApplication::clipboard()->text(), QString("selected words"));
    // Cutting empties the field and pasting fills it again, so the text has made the whole round
    // trip through the clipboard.
    EXPECT_TRUE(jovClipboard::cut());
    EXPECT_EQ(edit->text(), QString());
    EXPECT_TRUE(jovClipboard::paste());
    EXPECT_EQ(edit->text(), QString("selected words"));

    // Inside a page view only pasting reaches the page.
    inner->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), inner);
    // The focus is on a child of the page. Copying reports true but is not passed on, while
    // pasting is offered to the page around it. Once the page itself has the focus, cutting
    // reaches it too, hence "paste" and "cut" in the list but no "copy".
    EXPECT_TRUE(jovClipboard::copy());
    EXPECT_TRUE(jovClipboard::paste());
    page->setFocusPolicy(Qt::StrongFocus);
    page->setFocus();
    EXPECT_TRUE(jovClipboard::cut());
    EXPECT_EQ(pageCommands, (std::vector<std::string>{"paste", "cut"}));
    // Removed while pageCommands still exists, since the callback holds a reference to it.
    jovClipboard::setWebViewCommand(nullptr);

    // Unlike the commands above, this puts the given text on the clipboard whatever has the focus.
    EXPECT_TRUE(jovClipboard::copyText("sent"));
    EXPECT_EQ(QApplication::clipboard()->text(QClipboard::Clipboard), QString("sent"));
}

} // namespace
