// The numerical panel: the correct value, its range and range mode, the model
// id, the units, and the correct-answer statistic kept as raw XML text.
#include "author/questions/QuestionEditor.h"

#include "author/questions/QuestionFile.h"
#include "jovTools/base/jovPrompt.h"
#include "jovTools/xml/jovXMLElement.h"

#include <ui_CorrectAnswerStatXmlDialog.h>
#include <ui_QuestionNumericalWidget.h>

namespace vornik {

using jovTools::jovString;
using jovTools::jovXMLElement;

namespace {

// The property of the "Configure Stat" button that holds the statistic's text (UTF-8 bytes).
const char kStatXmlProperty[] = "statXml";

} // namespace

// Fills the panel from the open question, which must exist, as currentQuestion is used untested.
// The "Numerical" element may be absent.
void QuestionEditor::configureNumQuestion()
{
    Ui_QuestionNumericalWidget &form = *numericalForm;
    current.pointAt(form);

    jovXMLElement *numerical = currentQuestion->getFirstChild("Numerical");
    const jovXMLElement *stat = numerical ? numerical->getFirstChild("CorrectAnswerStat") : nullptr;
    const jovXMLElement *mode = numerical ? numerical->getFirstChild("Mode") : nullptr;

    // The presence of the "CorrectAnswerStat" element is what marks the statistic as used; the box
    // and the button's visibility both follow it.
    form.useStatCheckBox->setChecked(stat != nullptr);
    form.configureStatButton->setVisible(stat != nullptr);
    form.valueDataholderLineEdit->setText(QuestionFile::childText(numerical, "CorrectAnswer").toQString());
    form.rangeLineEdit->setText(QuestionFile::childText(numerical, "AnswerRange").toQString());
    // A mode is read by its first letter in either case, so "MULTIPLY" and "m" give entry 1.
    // Another text or a missing element gives entry 0, which is written back as "ADD".
    form.modeCombo->setCurrentIndex(mode && mode->getValue(false).ToLower().StartsWith("m") ? 1 : 0);
    form.modelLineEdit->setText(QuestionFile::childText(currentQuestion, "ModelId").toQString());
    // The button's property carries the text between the dialog and the write-back. Without a
    // statistic it starts as a blank element, so there is something to parse once the box is
    // ticked.
    form.configureStatButton->setProperty(kStatXmlProperty, stat ? stat->getValue(false).toByteArray()
                                                                 : QByteArray("<CorrectAnswerStat> </CorrectAnswerStat>"));
    form.unitsLineEdit->setText(QuestionFile::childText(numerical, "Units").toQString());
    connectComponents();
}

void QuestionEditor::updateQuestionXmlFromUi_Num()
{
    Ui_QuestionNumericalWidget &form = *numericalForm;
    jovXMLElement *numerical = currentQuestion->getFirstChild("Numerical");
    if (numerical) {
        QuestionFile::childOrNew(numerical, "CorrectAnswer")->setValue(jovString(form.valueDataholderLineEdit->text()));
        QuestionFile::childOrNew(numerical, "Mode")->setValue(form.modeCombo->currentIndex() == 0 ? "ADD" : "MULTIPLY");
        QuestionFile::childOrNew(numerical, "AnswerRange")->setValue(jovString(form.rangeLineEdit->text()));

        const bool useStat = form.useStatCheckBox->isChecked();
        if (useStat) {
            // Made if missing, so a ticked box leaves an element in the question even when the
            // text below does not parse.
            jovXMLElement *stat = QuestionFile::childOrNew(numerical, "CorrectAnswerStat");
            const QVariant text = form.configureStatButton->property(kStatXmlProperty);
            const QByteArray bytes =
                text.isValid() ? text.toByteArray() : QByteArray("<CorrectAnswerStat>\n</CorrectAnswerStat>\n");
            // Text that does not parse leaves the statistic as it is.
            if (jovXMLElement *parsed = jovXMLElement::createFromString(jovString(bytes), false, true)) {
                // The old element is taken out before it is deleted, and the parsed one is then
                // handed to the "Numerical" element in its stead.
                numerical->removeElement(stat);
                delete stat;
                numerical->addElement(parsed);
            }
        } else {
            QuestionFile::removeChild(numerical, "CorrectAnswerStat");
        }

        const jovString model(form.modelLineEdit->text());
        // The model id belongs to the question itself, not to "Numerical". With the statistic in
        // use it is written even when empty; otherwise an empty field removes it.
        if (useStat || !model.IsEmpty())
            QuestionFile::childOrNew(currentQuestion, "ModelId")->setValue(model);
        else
            QuestionFile::removeChild(currentQuestion, "ModelId");

        const jovString units(form.unitsLineEdit->text());
        if (!units.IsEmpty())
            QuestionFile::childOrNew(numerical, "Units")->setValue(units);
        else
            QuestionFile::removeChild(numerical, "Units");
    }
    connectComponents();
}

void QuestionEditor::onNumUseStatCheckbox(int state)
{
    // Only the button changes here; the statistic enters or leaves the XML when the panel is
    // written back.
    numericalForm->configureStatButton->setVisible(state == Qt::Checked);
}

void QuestionEditor::onNumConfigureStatButton()
{
    Ui_QuestionNumericalWidget &form = *numericalForm;
    const jovXMLElement *numerical = currentQuestion ? currentQuestion->getFirstChild("Numerical") : nullptr;
    const jovXMLElement *stat = numerical ? numerical->getFirstChild("CorrectAnswerStat") : nullptr;
    // A statistic already in the XML is shown in preference to the button's property, which serves
    // when the box was ticked but nothing has been written yet.
    jovString source = stat ? stat->toJovString(false, false)
                            : jovString(form.configureStatButton->property(kStatXmlProperty).toByteArray());
    source.TrimSurroundingWhitespace();

    QDialog dialog;
    Ui_CorrectAnswerStatXmlDialog dialogForm;
    dialogForm.setupUi(&dialog);
    dialogForm.textEdit->setPlainText(source.toQString());
    if (prompts().runDialog(dialog) != QDialog::Accepted)
        return;

    const QString text = dialogForm.textEdit->toPlainText();
    // Parsed only as a check: the result is dropped at the end of the method, and the text itself
    // is what gets stored.
    const std::unique_ptr<jovXMLElement> parsed(
        jovXMLElement::createFromString(jovString(text + QLatin1Char('\n')), false, true));
    // The write-back tests only that the text parses, so the name of the top element has to be
    // checked here.
    if (!parsed || parsed->getName() != "CorrectAnswerStat") {
        jovTools::jovPrompt::alert("Top level element must be <CorrectAnswerStat>.  Changes discarded.", "");
        return;
    }
    // The property must be set before the panel is written back, because
    // updateQuestionXmlFromUi_Num takes the statistic from it.
    form.configureStatButton->setProperty(kStatXmlProperty, jovString(text.trimmed()).toByteArray());
    updateQuestionXmlFromUi();
    changesMade = true;
}

} // namespace vornik
