#pragma once
// The question editor: the authoring window for the question groups and
// questions of one chapter (its "instructions_source/chapter.xml", see
// QuestionFile). A modeless top-level dialog that shows one panel at a time:
// the picker (the tree of groups and questions) or the panel of the open
// question's kind. Structural changes (adding, editing, deleting and moving
// groups; adding, deleting and moving questions) are written at once; changes inside a question when the author answers
// Save on leaving it. Every write keeps the previous file as "chapter.xml.bak".

#include "author/questions/QuestionEditorPrompts.h"

#include "jovTools/text/jovString.h"

#include <QDialog>

#include <map>
#include <memory>
#include <vector>

class QCheckBox;
class QCloseEvent;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class Ui_CorrectAnswerStatXmlDialog;
class Ui_QuestionEssayWidget;
class Ui_QuestionMultipleChoiceWidget;
class Ui_QuestionNumericalWidget;
class Ui_QuestionPickerWidget;
class Ui_QuestionTrueFalseWidget;

namespace jovTools {
class jovXMLElement;
}

namespace vornik {

class QuestionEditor : public QDialog
{
    Q_OBJECT

public:
    explicit QuestionEditor(QWidget *parent = nullptr);
    ~QuestionEditor() override;

    // The program's one editor, made (without a parent) on first use, opened
    // on the chapter of a lab folder: loads its chapter.xml and shows the
    // picker. Returns the editor, also when the chapter could not be opened
    // (it has then said why and stays hidden).
    static QuestionEditor *openForChapter(const jovTools::jovString &labFolder);

    // Loads the chapter of the lab folder and shows the picker; false (after
    // a message) when the chapter cannot be opened.
    bool configurePickerForChapter(const jovTools::jovString &labFolder);

    // Shows the named panel ("picker", "numerical", "truefalse", ...), hides
    // the others, sizes the dialog to the panel and centres it on the desktop;
    // then shows or hides the dialog.
    void showPanel(const jovTools::jovString &name, bool show);
    bool loadChapterXML(const jovTools::jovString &labFolder);
    // Writes the chapter with its backup; false (after a message) when it
    // could not be written or chapter.xml no longer exists.
    bool saveChapterXML();
    // The save prompt on leaving a question; true when the author chose Save.
    bool askToSave();

    // Opens a question in the panel of its kind; false for a kind without a panel.
    bool configureQuestion(jovTools::jovXMLElement *question);
    // Writes the open panel into the open question (nothing while it is being filled).
    void updateQuestionXmlFromUi();

    // The element of the single selected tree row; isQuestion tells its kind.
    jovTools::jovXMLElement *getSelectedTreeElement(bool &isQuestion);
    void moveQuestion(int places);
    // Moves the selected group one place up (-1) or down (1), into the
    // neighbouring segment at a segment's edge; the result of the save when
    // it moved, false otherwise.
    bool moveQuestionGroup(int delta);
    // Asks for an image file; the path as stored, empty when cancelled.
    jovTools::jovString browseImageFile();

    static void reorderQuestionGroupXML(jovTools::jovXMLElement *group);
    static void reorderQuestionXML(jovTools::jovXMLElement *question, bool alphabetize);

    // The dialogs the editor shows. Not owned; null restores the standard dialogs.
    void setPrompts(QuestionEditorPrompts *prompts);
    QuestionEditorPrompts &prompts() const { return *promptsInUse; }

    // State, for the window that opens the editor and for tests.
    jovTools::jovXMLElement *chapter() const { return chapterRoot; }
    const jovTools::jovString &chapterFile() const { return chapterXmlPath; }
    jovTools::jovXMLElement *openQuestion() const { return currentQuestion; }
    const jovTools::jovString &openPanel() const { return currentPanel; }
    bool questionChanged() const { return changesMade; }
    QTreeWidget *questionTree() const;

public Q_SLOTS:
    void onAddQuestionGroupButton();
    void onDeleteQuestionGroupButton();
    void onMoveQuestionGroupUpButton();
    void onMoveQuestionGroupDownButton();
    void onEditQuestionGroupButton();
    void onAddQuestionButton();
    void onDeleteQuestionButton();
    void onMoveQuestionUpButton();
    void onMoveQuestionDownButton();
    void onEditQuestionButton();
    void onQuestionItemDoubleClicked(QTreeWidgetItem *item, int column);
    void onBrowseStemImageButton();
    void onUserAnswerDataholderCheckboxStateChanged(int state);
    void onBackButton();
    void onChangesMade();
    void onChangesMade(const QString &text);
    void onChangesMade(int value);
    void onMcChoiceComboChanged(const QString &text);
    void onMcChoiceComboHighlighted(int index);
    void onBrowseMcChoiceImageButton();
    void onMcCorrectComboChanged(const QString &text);
    void onMcAlphabetizeCheckbox(int state);
    void onTfValDhComboChanged(const QString &text);
    void onNumUseStatCheckbox(int state);
    void onNumConfigureStatButton();
    void onEssayCategoryComboChanged(int index);
    void onEssayCategoryComboHighlighted(int index);

protected:
    void closeEvent(QCloseEvent *event) override;

    void connectComponents();
    void disconnectComponents();

    void configureMcQuestion();
    void configureMcChoiceComponents();
    void updateQuestionXmlFromUi_MC();
    bool addMcChoice();
    bool renameMcChoice();
    bool removeMcChoice();
    bool moveMcChoice(int delta);
    void alphabetizeChoices();
    void configureNumQuestion();
    void updateQuestionXmlFromUi_Num();
    void configureTfQuestion();
    void updateQuestionXmlFromUi_Tf();
    void configureEssayQuestion();
    void updateQuestionXmlFromUi_Essay();
    // The first category of the open essay question with this label; null when none.
    jovTools::jovXMLElement *getEssayCategoryElement(const jovTools::jovString &label) const;
    bool addEssayCategory();
    bool removeEssayCategory();
    bool renameEssayCategory();

private:
    // The common stem widgets of the open question panel (each panel has its
    // own copies under the same object names).
    struct CommonWidgets
    {
        QLineEdit *points = nullptr;
        QPlainTextEdit *stemText = nullptr;
        QLineEdit *stemImage = nullptr;
        QPushButton *browseStemImage = nullptr;
        QLineEdit *stemImageWidth = nullptr;
        QLineEdit *stemImageHeight = nullptr;
        QCheckBox *answerFromDataholder = nullptr;
        QLineEdit *answerDataholder = nullptr;
        QCheckBox *showStem = nullptr;
        QPlainTextEdit *correctFeedback = nullptr;
        QPlainTextEdit *incorrectFeedback = nullptr;
        QPushButton *back = nullptr;

        // Points at a panel form's widgets of these names.
        template <class Form>
        void pointAt(Form &form)
        {
            points = form.pointsLineEdit;
            stemText = form.stemTextPlainTextEdit;
            stemImage = form.stemImageLineEdit;
            browseStemImage = form.browseStemImageButton;
            stemImageWidth = form.stemImageWidthLineEdit;
            stemImageHeight = form.stemImageHeightLineEdit;
            answerFromDataholder = form.userAnswerDataholderCheckbox;
            answerDataholder = form.userAnswerDataholderLineEdit;
            showStem = form.showStemCheckbox;
            correctFeedback = form.correctFeedbackTextEdit;
            incorrectFeedback = form.incorrectFeedbackTextEdit;
            back = form.backButton;
        }
    };

    // Every panel, and the one a panel name selects (null for none).
    std::vector<QWidget *> panels() const;
    QWidget *panelNamed(const jovTools::jovString &name) const;
    // Runs the configure operation of the panel for a kind element's name; false when it has none.
    bool configurePanelForKind(const jovTools::jovString &kind);
    // Forgets the open question (its copy and change mark) without writing anything.
    void dropOpenQuestion();
    QTreeWidgetItem *rowOfQuestion(const jovTools::jovXMLElement *question) const;

    // Groups: the chapter's "Questions" element, made when asked and missing.
    jovTools::jovXMLElement *questionsElement(bool create);
    // Runs the group dialog on a group and its row; writes it on OK.
    void editQuestionGroup(jovTools::jovXMLElement *group, QTreeWidgetItem *row);

    // Multiple choice: the kind element of the open question, its choices,
    // the combo entry of a choice label (-1 when none), showing the choice of
    // an entry, and forgetting the shown choice.
    jovTools::jovXMLElement *mcKindElement() const;
    std::vector<jovTools::jovXMLElement *> mcChoices() const;
    int mcChoiceEntry(const jovTools::jovString &label) const;
    void mcChoiceEntryChosen(int index);
    void showMcChoice(int index);
    void clearMcChoiceFields();
    // Puts the choice list back on the shown choice without running its commands.
    void restoreMcChoiceSelection();
    // Asks for a new choice label; false (and nothing asked further) when it
    // was cancelled or is empty or taken.
    bool askMcChoiceLabel(const QString &title, jovTools::jovString &label);
    // Essay: the combo entry of a category label (-1 when none).
    int essayCategoryEntry(const jovTools::jovString &label) const;
    void restoreEssayCategorySelection();
    QMessageBox::StandardButton message(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                                        const QString &text,
                                        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

    std::unique_ptr<Ui_QuestionPickerWidget> pickerForm;
    std::unique_ptr<Ui_QuestionMultipleChoiceWidget> multipleChoiceForm;
    std::unique_ptr<Ui_QuestionNumericalWidget> numericalForm;
    std::unique_ptr<Ui_QuestionTrueFalseWidget> trueFalseForm;
    std::unique_ptr<Ui_QuestionEssayWidget> essayForm;
    QWidget *pickerPanel = nullptr;
    QWidget *multipleChoicePanel = nullptr;
    QWidget *numericalPanel = nullptr;
    QWidget *trueFalsePanel = nullptr;
    QWidget *essayPanel = nullptr;

    jovTools::jovXMLElement *chapterRoot = nullptr;
    jovTools::jovXMLElement *currentQuestion = nullptr;
    jovTools::jovXMLElement *uneditedQuestion = nullptr;
    jovTools::jovString chapterXmlPath;
    // Whether the chapter tree took in what a page could have written (the
    // chapter file or a template question): it is saved as a page's file.
    bool madeFromPage = false;
    bool changesMade = false;
    bool configuring = false;
    bool componentsConnected = false;
    bool compoundChoice = false;
    jovTools::jovString currentChoiceLabel;
    // A choice is shown in the choice fields (currentChoiceLabel names it).
    bool choiceShown = false;
    jovTools::jovString currentCategoryLabel;

    std::map<QTreeWidgetItem *, jovTools::jovXMLElement *> questionItems;
    std::map<QTreeWidgetItem *, jovTools::jovXMLElement *> groupItems;
    std::map<jovTools::jovXMLElement *, jovTools::jovXMLElement *> questionGroups;
    QTreeWidgetItem *currentQuestionItem = nullptr;
    jovTools::jovString currentPanel;
    CommonWidgets current;

    std::vector<QMetaObject::Connection> panelConnections;
    QuestionEditorPrompts standardPrompts;
    QuestionEditorPrompts *promptsInUse = &standardPrompts;
};

} // namespace vornik
