// The editor window: its panels, loading and saving the chapter, the save
// prompt and the wiring of the open panel.
#include "author/questions/QuestionEditor.h"

#include "action/ApplicationActions.h"
#include "author/questions/QuestionFile.h"
#include "jovTools/xml/jovXMLDocument.h"
#include "jovTools/xml/jovXMLElement.h"

#include <ui_CorrectAnswerStatXmlDialog.h>
#include <ui_QuestionEssayWidget.h>
#include <ui_QuestionMultipleChoiceWidget.h>
#include <ui_QuestionNumericalWidget.h>
#include <ui_QuestionPickerWidget.h>
#include <ui_QuestionTrueFalseWidget.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopWidget>
#include <QFileInfo>
#include <QPointer>

namespace vornik {

using jovTools::jovString;
using jovTools::jovXMLDocument;
using jovTools::jovXMLElement;

// Builds all five panels once and wires only the picker, which stays connected for the editor's
// whole life. The question panels are wired by connectComponents while a question is open and
// unwired again afterwards.
QuestionEditor::QuestionEditor(QWidget *parent)
    : QDialog(parent),
      pickerForm(std::make_unique<Ui_QuestionPickerWidget>()),
      multipleChoiceForm(std::make_unique<Ui_QuestionMultipleChoiceWidget>()),
      numericalForm(std::make_unique<Ui_QuestionNumericalWidget>()),
      trueFalseForm(std::make_unique<Ui_QuestionTrueFalseWidget>()),
      essayForm(std::make_unique<Ui_QuestionEssayWidget>())
{
    setSizeGripEnabled(false);
    // The window stays hidden until showPanel gives it a panel, a size and a place.
    setVisible(false);

    // The panels are children of the dialog, so Qt deletes them with it; the form objects only
    // hold pointers to the widgets inside.
    pickerPanel = new QWidget(this);
    pickerForm->setupUi(pickerPanel);
    multipleChoicePanel = new QWidget(this);
    multipleChoiceForm->setupUi(multipleChoicePanel);
    numericalPanel = new QWidget(this);
    numericalForm->setupUi(numericalPanel);
    trueFalsePanel = new QWidget(this);
    trueFalseForm->setupUi(trueFalsePanel);
    essayPanel = new QWidget(this);
    essayForm->setupUi(essayPanel);
    // All panels share the top left corner and lie on top of each other, so at most one may be
    // visible at a time.
    for (QWidget *panel : panels()) {
        panel->move(0, 0);
        panel->hide();
    }

    // These connections are not kept in panelConnections, so disconnectComponents leaves them
    // alone.
    Ui_QuestionPickerWidget &picker = *pickerForm;
    connect(picker.addQuestionGroupButton, &QPushButton::released, this, &QuestionEditor::onAddQuestionGroupButton);
    connect(picker.deleteQuestionGroupButton, &QPushButton::released, this,
            &QuestionEditor::onDeleteQuestionGroupButton);
    connect(picker.moveQuestionGroupUpButton, &QPushButton::released, this,
            &QuestionEditor::onMoveQuestionGroupUpButton);
    connect(picker.moveQuestionGroupDownButton, &QPushButton::released, this,
            &QuestionEditor::onMoveQuestionGroupDownButton);
    connect(picker.editQuestionGroupButton, &QPushButton::released, this, &QuestionEditor::onEditQuestionGroupButton);
    connect(picker.addQuestionButton, &QPushButton::released, this, &QuestionEditor::onAddQuestionButton);
    connect(picker.deleteQuestionButton, &QPushButton::released, this, &QuestionEditor::onDeleteQuestionButton);
    connect(picker.moveQuestionUpButton, &QPushButton::released, this, &QuestionEditor::onMoveQuestionUpButton);
    connect(picker.moveQuestionDownButton, &QPushButton::released, this, &QuestionEditor::onMoveQuestionDownButton);
    connect(picker.editQuestionButton, &QPushButton::released, this, &QuestionEditor::onEditQuestionButton);
    connect(picker.questionGroupTree, &QTreeWidget::itemDoubleClicked, this,
            &QuestionEditor::onQuestionItemDoubleClicked);
}

QuestionEditor::~QuestionEditor()
{
    // Done first, so that no widget signal reaches a slot while the elements behind it are being
    // deleted.
    disconnectComponents();
    // The copy taken on opening a question is not part of the chapter tree and needs its own
    // delete. The question being edited does belong to the tree and goes with chapterRoot.
    delete uneditedQuestion;
    delete chapterRoot;
}

// Gives out one editor for the whole program, made at the first call and pointed at another
// chapter by later ones.
QuestionEditor *QuestionEditor::openForChapter(const jovString &labFolder)
{
    // The pointer turns null by itself when the widget is deleted, so a later call makes a new
    // editor instead of using a dead one.
    static QPointer<QuestionEditor> editor;
    if (!editor) {
        editor = new QuestionEditor(nullptr);
        // A top-level widget must go before the application object does.
        if (QCoreApplication *app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { delete editor.data(); });
    }
    editor->configurePickerForChapter(labFolder);
    return editor;
}

void QuestionEditor::setPrompts(QuestionEditorPrompts *prompts)
{
    // Null brings back the standard prompts. Only the pointer is kept, so the object passed in has
    // to live as long as the editor uses it.
    promptsInUse = prompts ? prompts : &standardPrompts;
}

QTreeWidget *QuestionEditor::questionTree() const
{
    return pickerForm->questionGroupTree;
}

// The editor's own questions and warnings go through here, so replacing the prompts changes who
// answers them.
QMessageBox::StandardButton QuestionEditor::message(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                                                    const QString &text, QMessageBox::StandardButtons buttons,
                                                    QMessageBox::StandardButton defaultButton)
{
    return promptsInUse->showMessage(parent, icon, title, text, buttons, defaultButton);
}

void QuestionEditor::reorderQuestionGroupXML(jovXMLElement *group)
{
    QuestionFile::reorderQuestionGroup(group);
}

void QuestionEditor::reorderQuestionXML(jovXMLElement *question, bool alphabetize)
{
    QuestionFile::reorderQuestion(question, alphabetize);
}

// ---------------------------------------------------------------------------
// Panels

std::vector<QWidget *> QuestionEditor::panels() const
{
    // showPanel hides only what is listed here; a new panel left out would stay visible over or
    // under the others.
    return {pickerPanel, multipleChoicePanel, numericalPanel, trueFalsePanel, essayPanel};
}

// Turns the name kept in currentPanel into its widget. The plain and the compound multiple choice
// share one panel, and an unknown name gives null.
QWidget *QuestionEditor::panelNamed(const jovString &name) const
{
    if (name == "picker")
        return pickerPanel;
    if (name == "multiplechoice" || name == "multiplechoicecompound")
        return multipleChoicePanel;
    if (name == "numerical")
        return numericalPanel;
    if (name == "truefalse")
        return trueFalsePanel;
    if (name == "essay")
        return essayPanel;
    return nullptr;
}

// Shows the named panel, hides the others and fits the window to it. The panel choice and the
// window's visibility are separate: with show false the panel is still selected, but the window
// stays hidden.
void QuestionEditor::showPanel(const jovString &name, bool show)
{
    QWidget *selected = panelNamed(name);
    // An unknown name matches no panel, so all of them are hidden and the window keeps its old
    // size and place.
    for (QWidget *panel : panels())
        panel->setVisible(panel == selected);
    if (selected) {
        const QWidget *desktop = QApplication::desktop();
        const int width = selected->width();
        const int height = selected->height();
        // Centres the window: on a 1920 by 1080 desktop an 800 by 600 panel puts it at 560, 240.
        setGeometry(desktop->width() / 2 - width / 2, desktop->height() / 2 - height / 2, width, height);
    }
    setVisible(show);
}

// Maps the question's kind to a panel name and fills that panel from the question. An unknown kind
// answers false and leaves currentPanel as it was.
bool QuestionEditor::configurePanelForKind(const jovString &kind)
{
    if (kind == "MultipleChoice" || kind == "MultipleChoiceCompound") {
        // Both kinds use the same panel and the same configure method; this flag is what tells
        // them apart.
        compoundChoice = kind == "MultipleChoiceCompound";
        currentPanel = compoundChoice ? "multiplechoicecompound" : "multiplechoice";
        configureMcQuestion();
        return true;
    }
    if (kind == "Numerical") {
        currentPanel = "numerical";
        configureNumQuestion();
        return true;
    }
    if (kind == "TrueFalse") {
        currentPanel = "truefalse";
        configureTfQuestion();
        return true;
    }
    if (kind == "Essay") {
        currentPanel = "essay";
        configureEssayQuestion();
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// The chapter file

void QuestionEditor::dropOpenQuestion()
{
    // Forgets the open question without asking, so unsaved changes are not offered for saving. The
    // signals are cut first, so nothing the widgets send afterwards can set changesMade again.
    disconnectComponents();
    delete uneditedQuestion;
    uneditedQuestion = nullptr;
    // Not deleted here, because the question belongs to the chapter tree.
    currentQuestion = nullptr;
    currentQuestionItem = nullptr;
    changesMade = false;
    configuring = false;
}

// Checks and reads the new file before giving up anything of the old chapter. On either failure
// the window is hidden, the old path is put back and false is returned, with the loaded tree, its
// rows and the open question untouched.
bool QuestionEditor::loadChapterXML(const jovString &labFolder)
{
    // Saves write to chapterXmlPath, so a failed load must not leave it naming a chapter whose
    // content is not the one in memory.
    const jovString previousPath = chapterXmlPath;
    chapterXmlPath = QuestionFile::chapterXmlPathFor(labFolder);
    if (!QFileInfo::exists(chapterXmlPath.toQString())) {
        message(nullptr, QMessageBox::Warning, tr("Missing chapter.xml file"),
                tr("The chapter.xml file could not be located for this chapter"));
        hide();
        // Saves keep going to the chapter that is still loaded.
        chapterXmlPath = previousPath;
        return false;
    }
    pickerForm->questionGroupsLabel->setText(
        tr("Question Groups For Chapter: %1").arg(QuestionFile::chapterNameFor(labFolder).toQString()));

    // Judged before it is read: what the editor saves of a page's file is the page's.
    const bool pageFile = appactions::pageCouldHaveWritten(chapterXmlPath);
    // Local to this method, which is why the root is cloned below before it is kept.
    jovXMLDocument document;
    const jovXMLElement *root =
        document.loadDocument(chapterXmlPath, true, jovString()) ? document.getFirstNonCommentElement() : nullptr;
    if (!root) {
        message(nullptr, QMessageBox::Warning, tr("XML loading failure"),
                tr("Unable to load the chapter.xml file for this chapter."));
        hide();
        chapterXmlPath = previousPath;
        return false;
    }
    // The rows and the open question belong to the chapter being replaced.
    dropOpenQuestion();
    // The rows and the three maps hold plain pointers into the old tree, so they are emptied
    // before that tree is deleted.
    pickerForm->questionGroupTree->clear();
    questionItems.clear();
    groupItems.clear();
    questionGroups.clear();
    delete chapterRoot;
    chapterRoot = root->cloneElement();
    // Taken over only once the load has succeeded, so that it always describes the chapter in
    // memory; saveChapterXML passes it on when writing.
    madeFromPage = pageFile;
    return true;
}

// Writes the whole chapter, not just the open question. Answers false when no chapter is loaded,
// the file is gone or writing fails; the last two also show a warning.
bool QuestionEditor::saveChapterXML()
{
    if (!chapterRoot)
        return false;
    // A chapter file that was moved or deleted meanwhile is not created anew at the old path.
    if (!QFileInfo::exists(chapterXmlPath.toQString())) {
        message(this, QMessageBox::Warning, tr("Unable to Save"),
                tr("The chapter.xml file could not be located: %1.  Nothing was saved.")
                    .arg(chapterXmlPath.toQString()));
        return false;
    }
    jovString error;
    if (!QuestionFile::writeWithBackup(*chapterRoot, chapterXmlPath, madeFromPage, &error)) {
        message(this, QMessageBox::Warning, tr("Unable to Save"),
                tr("%1.  The chapter.xml file was left as it was.").arg(error.toQString()));
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Leaving a question

QTreeWidgetItem *QuestionEditor::rowOfQuestion(const jovXMLElement *question) const
{
    // The remembered row is tried first, but only believed if the map still ties it to this
    // question. It is used purely as a key here and never followed, so an outdated pointer does no
    // harm.
    if (currentQuestionItem) {
        const auto it = questionItems.find(currentQuestionItem);
        if (it != questionItems.end() && it->second == question)
            return currentQuestionItem;
    }
    // Falls back to a search through all rows, as the map leads from row to question and not the
    // other way. No match gives null, which callers have to check.
    for (const auto &entry : questionItems) {
        if (entry.second == question)
            return entry.first;
    }
    return nullptr;
}

// Settles the open question's changes before it is left. Edits are made directly in the chapter
// tree, so Save writes the tree out, while Discard has to put the copy from opening back in.
// Answers true after Save, and false after Discard or when there was nothing to ask.
bool QuestionEditor::askToSave()
{
    bool saved = false;
    if (changesMade) {
        const QMessageBox::StandardButton answer =
            message(this, QMessageBox::Question, tr("Save Changes?"),
                    tr("Do you want to save these changes to the chapter.xml file?"),
                    QMessageBox::Save | QMessageBox::Discard, QMessageBox::Save);
        if (answer == QMessageBox::Save) {
            saveChapterXML();
            saved = true;
        } else if (answer == QMessageBox::Discard && uneditedQuestion && currentQuestion) {
            // The copy taken on opening goes back in the edited question's place.
            const auto group = questionGroups.find(currentQuestion);
            // If the question's group is unknown or the exchange fails, nothing is swapped and the
            // copy is freed below.
            if (group != questionGroups.end() && group->second->replaceChildElement(currentQuestion, uneditedQuestion)) {
                // Copied out because erasing the map entry below makes the iterator unusable.
                jovXMLElement *const groupElement = group->second;
                // The row is looked up by the edited question, so this must happen before
                // currentQuestion changes.
                if (QTreeWidgetItem *row = rowOfQuestion(currentQuestion))
                    questionItems[row] = uneditedQuestion;
                questionGroups.erase(group);
                questionGroups[uneditedQuestion] = groupElement;
                // Deleted only now that the tree, the row map and the group map have all stopped
                // pointing to it.
                delete currentQuestion;
                currentQuestion = uneditedQuestion;
                // The copy is part of the tree now; without this the delete below would free an
                // element the chapter still uses.
                uneditedQuestion = nullptr;
            }
        }
    }
    // Reached on every path: after Save or without changes the copy is no longer needed, and after
    // a completed swap the pointer is null.
    delete uneditedQuestion;
    uneditedQuestion = nullptr;
    changesMade = false;
    return saved;
}

void QuestionEditor::onBackButton()
{
    // Brings the widgets' contents into the XML first, so that a save includes what was typed
    // last.
    updateQuestionXmlFromUi();
    // Read from the widget before the question is settled; a panel without a stem field gives an
    // empty text.
    const jovString stem = current.stemText ? jovString(current.stemText->toPlainText()) : jovString();
    if (askToSave()) {
        // The row shows the stem, so it takes the new text after Save; after Discard it keeps the
        // old one, which matches the restored question.
        if (QTreeWidgetItem *row = rowOfQuestion(currentQuestion))
            row->setText(0, stem.toQString());
    }
    disconnectComponents();
    // With no current question, closing the window later does not ask about this one a second
    // time.
    currentQuestion = nullptr;
    showPanel("picker", true);
}

// Closing with a question open goes through the same update and prompt as the Back button. The
// prompt offers no way to cancel, so the window closes whatever the answer.
void QuestionEditor::closeEvent(QCloseEvent *event)
{
    // A hidden picker means that a question panel is selected. isHidden looks at the panel's own
    // state, so it does not matter whether the window itself is on screen.
    if (pickerPanel->isHidden() && currentQuestion) {
        updateQuestionXmlFromUi();
        askToSave();
    }
    disconnectComponents();
    currentQuestion = nullptr;
    event->accept();
}

// The three overloads exist so that signals with no argument, a text or a number can be connected
// directly. Each just raises the flag that makes askToSave ask; the values are ignored.
void QuestionEditor::onChangesMade()
{
    changesMade = true;
}

void QuestionEditor::onChangesMade(const QString &)
{
    changesMade = true;
}

void QuestionEditor::onChangesMade(int)
{
    changesMade = true;
}

// ---------------------------------------------------------------------------
// Wiring of the open panel

void QuestionEditor::connectComponents()
{
    // Wiring twice would call every slot twice for one change, so old connections go first.
    if (componentsConnected)
        disconnectComponents();
    std::vector<QMetaObject::Connection> &c = panelConnections;
    // onChangesMade is overloaded, so the version fitting each signal has to be picked explicitly.
    const auto textChanged = QOverload<const QString &>::of(&QuestionEditor::onChangesMade);
    const auto plainChanged = QOverload<>::of(&QuestionEditor::onChangesMade);
    const auto stateChanged = QOverload<int>::of(&QuestionEditor::onChangesMade);

    // The common widgets of the panel now open.
    if (current.back) {
        // The members of current stand for the widgets that the question panels have in common.
        // Without a Back button there, this whole group is skipped.
        c.push_back(connect(current.browseStemImage, &QPushButton::released, this,
                            &QuestionEditor::onBrowseStemImageButton));
        c.push_back(connect(current.answerFromDataholder, &QCheckBox::stateChanged, this,
                            &QuestionEditor::onUserAnswerDataholderCheckboxStateChanged));
        c.push_back(connect(current.back, &QPushButton::released, this, &QuestionEditor::onBackButton));
        c.push_back(connect(current.points, &QLineEdit::textChanged, this, textChanged));
        c.push_back(connect(current.stemText, &QPlainTextEdit::textChanged, this, plainChanged));
        c.push_back(connect(current.stemImage, &QLineEdit::textChanged, this, textChanged));
        c.push_back(connect(current.stemImageWidth, &QLineEdit::textChanged, this, textChanged));
        c.push_back(connect(current.stemImageHeight, &QLineEdit::textChanged, this, textChanged));
        c.push_back(connect(current.answerDataholder, &QLineEdit::textChanged, this, textChanged));
        c.push_back(connect(current.correctFeedback, &QPlainTextEdit::textChanged, this, plainChanged));
        c.push_back(connect(current.incorrectFeedback, &QPlainTextEdit::textChanged, this, plainChanged));
        c.push_back(connect(current.showStem, &QCheckBox::stateChanged, this, stateChanged));
    }

    // The own widgets of every question panel, whichever is open.
    Ui_QuestionMultipleChoiceWidget &mc = *multipleChoiceForm;
    // Choosing an entry and merely highlighting one in the open list are separate signals with
    // separate slots.
    c.push_back(connect(mc.choiceCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                        &QuestionEditor::mcChoiceEntryChosen));
    c.push_back(connect(mc.choiceCombo, QOverload<int>::of(&QComboBox::highlighted), this,
                        &QuestionEditor::onMcChoiceComboHighlighted));
    c.push_back(connect(mc.browseChoiceImageButton, &QPushButton::released, this,
                        &QuestionEditor::onBrowseMcChoiceImageButton));
    c.push_back(connect(mc.correctComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                        [this, combo = mc.correctComboBox](int index) {
                            // The index is -1 when the box has no selection, for instance after it
                            // was cleared; the slot then gets an empty text.
                            onMcCorrectComboChanged(index >= 0 ? combo->itemText(index) : QString());
                        }));
    c.push_back(connect(mc.choiceTextPlainTextEdit, &QPlainTextEdit::textChanged, this, plainChanged));
    c.push_back(connect(mc.choiceFeedbackTextEdit, &QPlainTextEdit::textChanged, this, plainChanged));
    c.push_back(connect(mc.choiceImageLineEdit, &QLineEdit::textChanged, this, textChanged));
    c.push_back(connect(mc.choiceImageWidthLineEdit, &QLineEdit::textChanged, this, textChanged));
    c.push_back(connect(mc.choiceImageHeightLineEdit, &QLineEdit::textChanged, this, textChanged));
    // Uses released instead of stateChanged: setting the box from code does not send it, so
    // filling in another choice does not count as a change.
    c.push_back(connect(mc.isCorrectCheckbox, &QCheckBox::released, this, plainChanged));
    c.push_back(connect(mc.alphabetizeCheckbox, &QCheckBox::stateChanged, this,
                        &QuestionEditor::onMcAlphabetizeCheckbox));

    Ui_QuestionNumericalWidget &num = *numericalForm;
    // The signal carries an index, so the lambda fetches the text; connecting the text version
    // directly would not fit.
    c.push_back(connect(num.modeCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                        [this, combo = num.modeCombo](int) { onChangesMade(combo->currentText()); }));
    c.push_back(connect(num.valueDataholderLineEdit, &QLineEdit::textChanged, this, textChanged));
    c.push_back(connect(num.rangeLineEdit, &QLineEdit::textChanged, this, textChanged));
    c.push_back(connect(num.modelLineEdit, &QLineEdit::textChanged, this, textChanged));
    c.push_back(connect(num.useStatCheckBox, &QCheckBox::stateChanged, this, stateChanged));
    // The box is connected twice. Qt calls slots in the order they were connected, so the change
    // is flagged before this slot runs.
    c.push_back(connect(num.useStatCheckBox, &QCheckBox::stateChanged, this, &QuestionEditor::onNumUseStatCheckbox));
    c.push_back(connect(num.configureStatButton, &QPushButton::released, this,
                        &QuestionEditor::onNumConfigureStatButton));
    c.push_back(connect(num.unitsLineEdit, &QLineEdit::textChanged, this, textChanged));

    Ui_QuestionTrueFalseWidget &tf = *trueFalseForm;
    c.push_back(connect(tf.valueDataholderCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                        [this, combo = tf.valueDataholderCombo](int) {
                            // The panel reacts to the new choice first, and then the change is
                            // flagged.
                            onTfValDhComboChanged(combo->currentText());
                            onChangesMade(combo->currentText());
                        }));
    c.push_back(connect(tf.trueLabelLineEdit, &QLineEdit::textChanged, this, textChanged));
    c.push_back(connect(tf.falseLabelLineEdit, &QLineEdit::textChanged, this, textChanged));

    Ui_QuestionEssayWidget &essay = *essayForm;
    // As with the choices, picking and highlighting a category go to different slots.
    c.push_back(connect(essay.categoryCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                        &QuestionEditor::onEssayCategoryComboChanged));
    c.push_back(connect(essay.categoryCombo, QOverload<int>::of(&QComboBox::highlighted), this,
                        &QuestionEditor::onEssayCategoryComboHighlighted));
    c.push_back(connect(essay.categoryDescriptionPlainTextEdit, &QPlainTextEdit::textChanged, this, plainChanged));
    c.push_back(connect(essay.categoryPointsLineEdit, &QLineEdit::textChanged, this, textChanged));

    componentsConnected = true;
}

// Cuts the connections made by connectComponents and can be called at any time; without any it
// does nothing, so closing, going back and the destructor need not check.
void QuestionEditor::disconnectComponents()
{
    if (!componentsConnected)
        return;
    // Going by the stored handles also reaches the lambdas, which cannot be named as slots, and
    // spares the picker's lasting connections.
    for (const QMetaObject::Connection &connection : panelConnections)
        disconnect(connection);
    panelConnections.clear();
    componentsConnected = false;
}

} // namespace vornik
