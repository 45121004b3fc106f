// The true/false panel: the correct answer and the captions of the two answers.
#include "author/questions/QuestionEditor.h"

#include "author/questions/QuestionFile.h"
#include "jovTools/xml/jovXMLElement.h"

#include <ui_QuestionTrueFalseWidget.h>

namespace vornik {

using jovTools::jovString;
using jovTools::jovXMLElement;

void QuestionEditor::configureTfQuestion()
{
    Ui_QuestionTrueFalseWidget &form = *trueFalseForm;
    current.pointAt(form);

    const jovXMLElement *trueFalse = currentQuestion->getFirstChild("TrueFalse");
    const jovXMLElement *answer = trueFalse ? trueFalse->getFirstChild("CorrectAnswer") : nullptr;
    // Index 0 stands for true and 1 for false. A question without a TrueFalse or CorrectAnswer
    // element is shown as false.
    form.valueDataholderCombo->setCurrentIndex(answer && answer->getBoolValue(false) ? 0 : 1);
    form.trueLabelLineEdit->setText(QuestionFile::childText(trueFalse, "TrueLabel").toQString());
    form.falseLabelLineEdit->setText(QuestionFile::childText(trueFalse, "FalseLabel").toQString());
    connectComponents();
}

void QuestionEditor::updateQuestionXmlFromUi_Tf()
{
    Ui_QuestionTrueFalseWidget &form = *trueFalseForm;
    // Without a TrueFalse element nothing is written from the form, but the components are still
    // connected below.
    if (jovXMLElement *trueFalse = currentQuestion->getFirstChild("TrueFalse")) {
        const int index = form.valueDataholderCombo->currentIndex();
        // With no entry chosen the combo's index is -1, and the stored answer is left as it is.
        // Otherwise CorrectAnswer is created if it is missing.
        if (index == 0 || index == 1)
            QuestionFile::childOrNew(trueFalse, "CorrectAnswer")->setValue(index == 0 ? "true" : "false");
        QuestionFile::setOrRemoveCData(trueFalse, "TrueLabel", jovString(form.trueLabelLineEdit->text()));
        QuestionFile::setOrRemoveCData(trueFalse, "FalseLabel", jovString(form.falseLabelLineEdit->text()));
    }
    connectComponents();
}

// Nothing to do on a change: the combo's index is read when updateQuestionXmlFromUi_Tf runs.
void QuestionEditor::onTfValDhComboChanged(const QString &) {}

} // namespace vornik
