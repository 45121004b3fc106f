/*
 * Shows messages and questions to the user and copies model parameter values into text fields or
 * data holders. A question goes from promptUser through askUser, which picks either a dialog or
 * the spoken menus of promptAccessibly. Answers do not come back as return values but are left in
 * the data holder PROMPT_USER_RESPONSE, where promptUser then marks text answers that a page could
 * have supplied. updateParameterEdit works separately, choosing by the native type of the
 * parameter.
 */
#include "ui/commands/MessageCommands.h"

#include "action/Action.h"
#include "action/ActionHost.h"
#include "action/ActionManager.h"
#include "action/Commands.h"
#include "app/runtime/VornikApp.h"
#include "jovTools/base/jovPrompt.h"
#include "jovTools/ui/jovTextEdit.h"
#include "jovTools/ui/jovViewable.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/values/jovValue.h"
#include "model/core/ModelSite.h"
#include "model/core/Species.h"
#include "model/core/VisibleModel.h"
#include "model/param/NumberMapParameters.h"
#include "ui/access/AccessMenuController.h"
#include "ui/access/AccessMenus.h"
#include "ui/commands/CommandArguments.h"
#include "ui/shell/MainFrame.h"
#include "jovTools/values/jovProgramKeys.h"

#include <QApplication>

#include <cstdio>

using jovTools::jovPrompt;
using jovTools::jovString;

namespace vornik {

namespace messagecommands {

using commandarguments::arg;

// Writes to the console instead of opening an alert when "console" is true, so nothing waits for
// the user.
int showMessage(Action *action)
{
    const jovString message = arg(action, "message");
    if (arg(action, "console").ToBool(nullptr)) {
        std::printf("show message: %s\n", message.toCString());
        // Output to a pipe or file is normally buffered, so without the flush the line could
        // appear much later.
        std::fflush(stdout);
    } else {
        jovPrompt::alert(message, jovString());
    }
    return 0;
}

// The spoken forms of the questions: access menus worked with the arrow keys.
void promptAccessibly(Action *action, const jovString &mode, const jovString &options, const jovString &title,
                      const jovString &text, const jovString &defaultText)
{
    // Given options win over the mode: "yesno" together with options "A,B" asks the options
    // question. askUser tests in the same order, and the two must stay alike.
    if (mode == "options" || !options.IsEmpty()) {
        AccessMenuController::PromptWithOptions(text, options, defaultText);
    } else if (mode == "string" || mode.IsEmpty()) {
        AccessMenuController::PromptForString(text, defaultText);
    } else if (mode == "yesno") {
        // Recorded as the dialog records it: "yes", or "no" (also on Escape).
        const jovString answer = AccessMenuController::PromptWithOptions(text, "No,Yes", defaultText);
        // The comparison is exact, so "Yes" here must match its spelling in the option list above.
        jovTools::jovDataHolder::setDataHolderValue("PROMPT_USER_RESPONSE", answer == "Yes" ? "yes" : "no", "");
    } else if (mode == "openpath" || mode == "savepath") {
        jovString start = arg(action, "startdir");
        if (start.IsEmpty())
            start = defaultText;
        // The spoken browser starts where the file dialog would.
        jovPrompt::noteChosenFile(AccessMenuController::PromptForFile(
            title, mode == "savepath", jovPrompt::fileDialogFolder(start), arg(action, "dirsonly").ToBool(nullptr),
            jovString()));
    } else if (mode == "alert") {
        accessibleAlert(text);
    }
}

// `givenByPage`: the default or the options took in a page's text.
void askUser(Action *action, const jovString &mode, const jovString &options, const jovString &title,
             const jovString &text, const jovString &defaultText, bool givenByPage)
{
    // The spoken path replaces the dialogs completely. It does not take givenByPage, but
    // promptUser still marks the stored answer afterwards.
    if (accessibilityEnabled(action)) {
        promptAccessibly(action, mode, options, title, text, defaultText);
        return;
    }
    if (mode == "options" || !options.IsEmpty()) {
        jovPrompt::askDiscreteQuestion(text, options, defaultText, arg(action, "combobox").ToBool(nullptr),
                                       arg(action, "sort").ToBool(nullptr), givenByPage);
    } else if (mode == "string" || mode.IsEmpty()) {
        // The main frame is a widget, and widgets need a QApplication. Under a plainer application
        // object the cast gives null and the question is asked without a parent.
        QWidget *parent = qobject_cast<QApplication *>(QCoreApplication::instance()) ? MainFrame::getMainFrame()
                                                                                     : nullptr;
        jovPrompt::askForString(title, text, defaultText, parent, givenByPage);
    } else if (mode == "yesno") {
        // The last argument is true unless the default starts with "y" in either case: "Yes"
        // passes false, while "no" and an empty default pass true.
        jovPrompt::askYesNoQuestion(title, text, !defaultText.ToLower().StartsWith("y"));
    } else if (mode == "openpath" || mode == "savepath") {
        // An explicit "startdir" comes first, and the default answer serves as the starting place
        // otherwise.
        jovString start = arg(action, "startdir");
        if (start.IsEmpty())
            start = defaultText;
        jovString filter = arg(action, "filter");
        // Lets a command write the wildcard as a word: "ANY.csv" becomes "*.csv".
        filter.Replace("ANY", "*");
        jovPrompt::askForFile(mode == "savepath", text, start, filter, arg(action, "dirsonly").ToBool(nullptr),
                              arg(action, "multisel").ToBool(nullptr));
    } else if (mode == "alert") {
        jovPrompt::alert(text, jovString());
    }
}

// Gathers the arguments, asks, and then marks the answer if its default or options came from a
// page. The result is 0 whatever the user does.
int promptUser(Action *action)
{
    const jovString mode = arg(action, "mode");
    const jovString title = arg(action, "title");
    const jovString text = arg(action, "text");
    // An answer the page could have given (a default or choices made from a
    // page's text) is the page's.
    const jovTools::jovDataHolder::PageTextWatch givenWatch;
    // These two must be read while givenWatch exists and before tookIn is asked, since the watch
    // notes page text taken in during its life. Mode, title and text are read earlier on purpose
    // of the count: they are not possible answers.
    const jovString options = arg(action, "options");
    const jovString defaultText = arg(action, "default");
    const bool givenByPage = givenWatch.tookIn();
    askUser(action, mode, options, title, text, defaultText, givenByPage);
    // Repeats the tests that lead to an options or string question. Yes/no and file answers are
    // not copied from the default or options text, so they are not marked here.
    const bool textAnswer = mode == "options" || !options.IsEmpty() || mode == "string" || mode.IsEmpty();
    if (givenByPage && textAnswer) {
        if (jovTools::jovDataHolder *answer = jovTools::jovDataHolder::getDataHolder("PROMPT_USER_RESPONSE", "", false))
            answer->markWriter(true);
    }
    return 0;
}

jovString numberText(float number)
{
    return jovString::stringFromFloat(number);
}

// Writes one data holder per entry, named by the prefix and the key's name: prefix "n_" and a key
// named Oak give "n_Oak". Entries with a null key have no name and are skipped.
template <class Object>
void spreadNumberMap(ZylModel::NumberMapParameter<Object> *map, const jovString &prefix)
{
    for (const auto &entry : map->getMap()) {
        if (entry.first)
            jovTools::jovDataHolder::setDataHolderValue(prefix + entry.first->getName(), numberText(entry.second), "");
    }
}

// Reads a parameter as text and puts it in the field "editid". Number maps have no single text, so
// they go to data holders under "dhprefix" and return before the field is looked at. A missing
// host, model, id or value gives 1.
int updateParameterEdit(Action *action)
{
    ActionHost *host = ActionManager::host();
    const jovString modelId = arg(action, "model");
    // An empty "model" argument asks the host for the model called "default".
    ZylModel::VisibleModel *model = host ? host->getModel(modelId.IsEmpty() ? jovString("default") : modelId) : nullptr;
    if (!model)
        return 1;
    const jovString parameterId = arg(action, "parameterid");
    if (parameterId.IsEmpty())
        return 1;
    jovTools::jovValue *value = model->getValueForId(parameterId);
    if (!value)
        return 1;
    const jovString kind = value->getNativeType();
    if (kind == "species number map") {
        if (auto *map = dynamic_cast<ZylModel::NumberMapParameter<ZylModel::Species> *>(value))
            spreadNumberMap(map, arg(action, "dhprefix"));
        return 0;
    }
    if (kind == "site number map") {
        if (auto *map = dynamic_cast<ZylModel::NumberMapParameter<ZylModel::ModelSite> *>(value))
            spreadNumberMap(map, arg(action, "dhprefix"));
        return 0;
    }
    // Stays empty if the kind is none of those below or the number or flag cannot be read, and the
    // field is then set to that empty text.
    jovString text;
    if (kind == "int") {
        int number = 0;
        if (value->getValue(&number, "int", 0))
            text = jovString::stringFromInt(number);
    } else if (kind == "float") {
        float number = 0.0f;
        if (value->getValue(&number, "float", 6))
            text = numberText(number);
    } else if (kind == "bool") {
        bool flag = false;
        if (value->getValue(&flag, "bool", 0))
            text = flag ? "true" : "false";
    } else if (kind == "string") {
        value->getValue(&text, "string", 0);
    }
    const jovString editId = arg(action, "editid");
    jovTools::jovViewable *view = editId.IsEmpty() ? nullptr : jovTools::jovViewable::getViewableForId(editId);
    // A missing field or one of another type is not an error, and the command still returns 0.
    if (view && view->isViewableType("jovTextEdit")) {
        if (auto *edit = dynamic_cast<jovTools::jovTextEdit *>(view)) {
            // A page's text the model holds is the page's in the field.
            const bool pages = model->holdsPageTextIn(value);
            edit->setText(text, pages);
            if (pages)
                edit->markWriter(true);
        }
    }
    return 0;
}

void registerMessageCommands()
{
    // The last two names share one handler, so a change to it affects both commands.
    Commands::add({
        {"showmessage", showMessage},
        {"showversioninfo", [](Action *) {
            jovPrompt::alert("Version", jovTools::programkeys::text("app.name") + " "
                                            + VornikApp::getClientVersion());
            return 0;
        }},
        {"promptuser", promptUser},
        {"updateparameteredit", updateParameterEdit},
        {"updateparamedit", updateParameterEdit},
    });
}

} // namespace messagecommands

void registerMessageCommands()
{
    // The qualifier is needed: without it the name would find this outer function, which would
    // call itself without end.
    messagecommands::registerMessageCommands();
}

} // namespace vornik
