// The group buttons of the picker. Groups are not edited yet: the buttons
// are wired and do nothing.
#include "author/questions/QuestionEditor.h"

namespace vornik {

void QuestionEditor::onAddQuestionGroupButton() {}

void QuestionEditor::onDeleteQuestionGroupButton() {}

void QuestionEditor::onMoveQuestionGroupUpButton() {}

void QuestionEditor::onMoveQuestionGroupDownButton() {}

void QuestionEditor::onEditQuestionGroupButton() {}

} // namespace vornik
