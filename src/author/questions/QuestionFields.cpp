// The stem fields every question has (stem text, points, image, answer data
// holder, show stem, feedback): opening a question in the panel of its kind
// and writing the panel back into the question element.
#include "author/questions/QuestionEditor.h"

#include "author/questions/QuestionFile.h"
#include "jovTools/xml/jovXMLElement.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace vornik {

using jovTools::jovString;
using jovTools::jovXMLElement;

// Returns false for null before touching any state, so a question that is already open stays open.
// Otherwise the kind is settled first, and the widgets in `current` are filled only after
// configurePanelForKind() has accepted it. updateQuestionXmlFromUi() later reads the same widgets
// back.
bool QuestionEditor::configureQuestion(jovXMLElement *question)
{
    if (!question)
        return false;
    currentQuestion = question;
    delete uneditedQuestion;
    // Cloned before any widget is filled, so the copy holds the question as it was opened. The
    // editor owns it, which is why the previous copy is deleted just above.
    uneditedQuestion = question->cloneElement();
    // While this is set, updateQuestionXmlFromUi() returns at once, so a call made during filling
    // cannot write half-filled widgets into the element.
    configuring = true;

    jovString kind;
    for (const jovString &name : QuestionFile::editableKinds()) {
        if (question->getFirstChild(name)) {
            kind = name;
            break;
        }
    }
    if (kind.IsEmpty() || !configurePanelForKind(kind)) {
        // Undoes everything set above. With currentQuestion null, a later
        // updateQuestionXmlFromUi() does nothing.
        delete uneditedQuestion;
        uneditedQuestion = nullptr;
        configuring = false;
        currentQuestion = nullptr;
        message(nullptr, QMessageBox::Information, tr("Unsupported Question Type"),
                tr("This question type is not supported.  Please edit this question manually"));
        return false;
    }

    const jovString points = QuestionFile::childText(question, "Points");
    // A question without points shows "0", and writing the panel back then stores that "0" in a
    // "Points" element.
    current.points->setText(points.IsEmpty() ? QStringLiteral("0") : points.toQString());
    current.stemText->setPlainText(QuestionFile::childText(question, "Text").toQString());

    const jovXMLElement *image = question->getFirstChild("Image");
    // childText() accepts a null parent, so a question without an image simply clears all three
    // fields.
    current.stemImage->setText(QuestionFile::childText(image, "Filename").toQString());
    current.stemImageWidth->setText(QuestionFile::childText(image, "Width").toQString());
    current.stemImageHeight->setText(QuestionFile::childText(image, "Height").toQString());

    const jovXMLElement *dataholder = question->getFirstChild("AnswerDataholder");
    current.answerDataholder->setText(dataholder ? dataholder->getValue(false).toQString() : QString());
    current.answerFromDataholder->setChecked(dataholder != nullptr);
    // Set explicitly because a check box signals only a change of state. If the box already stood
    // as needed, the state handler would not run and the visibility would be left from before.
    current.answerDataholder->setVisible(dataholder != nullptr);
    current.showStem->setVisible(dataholder != nullptr);
    const jovXMLElement *showStem = question->getFirstChild("ShowStem");
    current.showStem->setChecked(showStem && showStem->getBoolValue(false));

    current.correctFeedback->setPlainText(QuestionFile::childText(question, "IfCorrectFeedback").toQString());
    current.incorrectFeedback->setPlainText(QuestionFile::childText(question, "IfIncorrectFeedback").toQString());

    showPanel(currentPanel, true);
    // The change signals fired while filling do not count.
    changesMade = false;
    configuring = false;
    return true;
}

void QuestionEditor::updateQuestionXmlFromUi()
{
    // Nothing is written while a question is being opened or when none is open.
    if (configuring || !currentQuestion || !current.back)
        return;
    jovXMLElement *question = currentQuestion;

    QuestionFile::childOrNew(question, "Points")->setValue(jovString(current.points->text()));
    jovXMLElement *text = QuestionFile::childOrNew(question, "Text", true);
    // childOrNew() applies its character data mark only to an element it creates, so an existing
    // "Text" is marked here.
    text->setValueIsCData(true);
    text->setValue(jovString(current.stemText->toPlainText()));

    // The image is there exactly while it has a file name.
    const jovString file(current.stemImage->text());
    jovXMLElement *image = question->getFirstChild("Image");
    if (file.IsEmpty()) {
        // Width and height go with the image, even when their fields are filled in.
        QuestionFile::removeChild(question, "Image");
    } else {
        if (!image) {
            image = new jovXMLElement(jovString("Image"));
            question->addElement(image);
        }
        QuestionFile::childOrNew(image, "Filename")->setValue(file);
        QuestionFile::childOrNew(image, "Width")->setValue(jovString(current.stemImageWidth->text()));
        QuestionFile::childOrNew(image, "Height")->setValue(jovString(current.stemImageHeight->text()));
    }

    // The check box decides, not the text: a checked box with an empty name still writes an empty
    // "AnswerDataholder", so the box is checked again when the question is next opened.
    if (current.answerFromDataholder->checkState() == Qt::Checked) {
        QuestionFile::childOrNew(question, "AnswerDataholder")
            ->setValue(jovString(current.answerDataholder->text()));
        if (current.showStem->checkState() == Qt::Checked)
            QuestionFile::childOrNew(question, "ShowStem")->setValue("true");
        else
            QuestionFile::removeChild(question, "ShowStem");
    } else {
        QuestionFile::removeChild(question, "AnswerDataholder");
        // Removed even if the hidden show stem box is still checked, since the setting is kept
        // only together with an answer data holder.
        QuestionFile::removeChild(question, "ShowStem");
    }

    QuestionFile::setOrRemoveCData(question, "IfCorrectFeedback", jovString(current.correctFeedback->toPlainText()));
    QuestionFile::setOrRemoveCData(question, "IfIncorrectFeedback",
                                   jovString(current.incorrectFeedback->toPlainText()));

    // Both multiple-choice panels share one writer. Each of these writers adds the kind's own part
    // to the stem fields stored above.
    if (currentPanel == "multiplechoice" || currentPanel == "multiplechoicecompound")
        updateQuestionXmlFromUi_MC();
    else if (currentPanel == "numerical")
        updateQuestionXmlFromUi_Num();
    else if (currentPanel == "truefalse")
        updateQuestionXmlFromUi_Tf();
    else if (currentPanel == "essay")
        updateQuestionXmlFromUi_Essay();

    // Comes last because childOrNew() appends new elements at the end, whatever their proper
    // place. Passing false leaves the choices unsorted by label.
    reorderQuestionXML(question, false);
}

void QuestionEditor::onUserAnswerDataholderCheckboxStateChanged(int state)
{
    // A partially checked state counts as unchecked, as it does when the panel is written back.
    const bool checked = state == Qt::Checked;
    if (current.answerDataholder)
        current.answerDataholder->setVisible(checked);
    if (current.showStem)
        current.showStem->setVisible(checked);
    // Also set when filling the panel toggles the box, which is why configureQuestion() clears it
    // at its end.
    changesMade = true;
}

} // namespace vornik
