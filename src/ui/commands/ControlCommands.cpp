/*
 * Lets action strings work buttons, choice buttons, sliders, text edits, shelves and menu items.
 * registerControlCommands hands Commands a list of names with their functions; each function reads
 * its arguments from the Action, finds its target by id and changes it. The lookup helpers give
 * null for an id that is empty, unknown or of the wrong kind. A result of 1 tells of a missing
 * target or a refusal, but several commands take a missing target as nothing to do and give 0.
 */
#include "ui/commands/ControlCommands.h"

#include "action/Action.h"
#include "action/ActionManager.h"
#include "action/Commands.h"
#include "jovTools/base/jovPrompt.h"
#include "jovTools/events/ListenerEvent.h"
#include "jovTools/ui/jovButton.h"
#include "jovTools/ui/jovChoiceButton.h"
#include "jovTools/ui/jovShelf.h"
#include "jovTools/ui/jovTextEdit.h"
#include "jovTools/ui/jovViewable.h"
#include "jovTools/values/jovPageAccess.h"
#include "ui/commands/CommandArguments.h"
#include "ui/commands/PagePictures.h"
#include "ui/controls/ActionSlider.h"
#include "ui/controls/ChoiceButtons.h"
#include "ui/shell/MainFrame.h"

#include <QApplication>

using jovTools::jovString;
using jovTools::jovViewable;

namespace vornik {

namespace controlcommands {

using commandarguments::arg;
using commandarguments::firstArg;
using commandarguments::trueArg;
using commandarguments::notFalseArg;

// Splits at commas; an empty text gives one empty part.
std::vector<jovString> commaParts(const jovString &text)
{
    // Parts are not trimmed and empty ones keep their place: "a,,b" gives three parts, so callers
    // have to expect empty ids.
    std::vector<jovString> parts;
    for (const QByteArray &part : QByteArray(text.toCString(), text.Length()).split(','))
        parts.emplace_back(part);
    return parts;
}

// Every "#" becomes "*": action strings carried inside an argument.
jovString innerAction(const jovString &text)
{
    // The argument itself stays unchanged. Since every "#" is replaced, a carried action cannot
    // hold a "#" of its own.
    jovString result = text;
    result.Replace('#', '*');
    return result;
}

// Goes by the C++ class and not by the view's type name, so a choice button that derives from
// Button is found here too.
Button *buttonWithId(const jovString &id)
{
    return id.IsEmpty() ? nullptr : dynamic_cast<Button *>(jovViewable::getViewableForId(id));
}

// Goes by the view's type name only, so a caller that needs members of the class itself still has
// to cast the result and check it.
jovViewable *viewableOfType(const jovString &id, const char *type)
{
    jovViewable *viewable = id.IsEmpty() ? nullptr : jovViewable::getViewableForId(id);
    return viewable && viewable->isViewableType(type) ? viewable : nullptr;
}

// Takes just these two kinds of choice button; a view of another type gives null even when its id
// is known.
jovTools::jovChoiceButton *choiceControl(const jovString &id)
{
    jovViewable *viewable = id.IsEmpty() ? nullptr : jovViewable::getViewableForId(id);
    if (!viewable || !(viewable->isViewableType("jovImageChoiceButton") || viewable->isViewableType("TextChoiceButton")))
        return nullptr;
    return dynamic_cast<jovTools::jovChoiceButton *>(viewable);
}

// One id passes through all the tests. The choice keys are read only if the button keys were
// empty, and the slider keys only if both were. So a "buttonid" that names a slider still works,
// but a "choiceid" given beside a "buttonid" is ignored. The result is 1 when nothing matches.
int enableControl(Action *action)
{
    const bool enabled = arg(action, "enabled").ToBool(nullptr);
    jovString id = firstArg(action, {"buttonid", "button"});
    if (Button *button = buttonWithId(id)) {
        button->setEnabled(enabled);
        button->updateViewable();
        return 0;
    }
    if (id.IsEmpty())
        id = firstArg(action, {"choiceid", "choice", "choicebutton"});
    if (jovViewable *choice = viewableOfType(id, "TextChoiceButton")) {
        // A view of the right type without a widget has nothing to switch, yet the command counts
        // as done.
        if (choice->getWidget())
            choice->getWidget()->setEnabled(enabled);
        return 0;
    }
    if (auto *button = dynamic_cast<Button *>(viewableOfType(id, "jovImageChoiceButton"))) {
        button->setEnabled(enabled);
        button->updateViewable();
        return 0;
    }
    if (id.IsEmpty())
        id = firstArg(action, {"sliderid", "slider"});
    if (jovViewable *slider = viewableOfType(id, "ActionSlider")) {
        if (slider->getWidget())
            slider->getWidget()->setEnabled(enabled);
        return 0;
    }
    return 1;
}

// On a toggle button "selected" asks for a state, where "t" means down. If the button is already
// there, a push would move it away, so only its click actions run; otherwise the simulated push
// below follows. On other buttons "selected" is ignored.
int simulateButton(Action *action)
{
    Button *button = buttonWithId(arg(action, "buttonid"));
    if (!button)
        return 1;
    const jovString selected = arg(action, "selected").ToLower();
    if (!selected.IsEmpty() && button->getButtonType() == ButtonToggle) {
        const bool wanted = selected.StartsWith("t");
        if (wanted == !button->isUp()) {
            // Already so: the actions of the present state run again.
            if (ButtonDelegate *delegate = button->getButtonDelegate())
                delegate->onButtonClicked(button);
            else
                button->onButtonClicked(button);
            return 0;
        }
    }
    // Without arguments this is a full press and release with no modifier keys. "shift" and
    // "control" count as held for any text that does not start with "f".
    button->simulateButtonPush(trueArg(action, "down", true), trueArg(action, "up", true),
                               notFalseArg(action, "shift", false), notFalseArg(action, "control", false));
    button->updateViewable();
    return 0;
}

// Sends one event to the targets in the order given. A missing target makes the result 1, but the
// views after it still get the message.
int sendMessageToView(Action *action, void *sender)
{
    ListenerEvent event(arg(action, "eventid"));
    for (const jovString &part : commaParts(arg(action, "args"))) {
        // "a=1" sets key a to 1, while "b" alone sets key b to an empty value.
        const int equals = part.Find('=');
        if (equals < 0)
            event.setArgumentValueForKey(part, jovString());
        else
            event.setArgumentValueForKey(part.Left(equals), part.Sub(equals + 1));
    }
    int result = 0;
    for (const jovString &id : commaParts(arg(action, "targetviews"))) {
        // An empty id counts as a missing view, so a stray comma in the list also gives 1.
        jovViewable *view = id.IsEmpty() ? nullptr : jovViewable::getViewableForId(id);
        if (!view) {
            result = 1;
            continue;
        }
        view->listen(event, sender);
    }
    return result;
}

void registerControlCommands()
{
    // Only the address is used, as the sender of every message from "sendmessagetoview". Being
    // static, it stays valid after this function returns, and the lambda below can use it without
    // a capture.
    static int sender = 0;
    Commands::add({
        {"addbuttonaction", [](Action *action) {
            Button *button = buttonWithId(arg(action, "actionbutton"));
            if (!button)
                return 0;
            // The button's earlier actions are removed unless "clearprevious" is given with a text
            // that does not start with "t".
            if (trueArg(action, "clearprevious", true))
                button->clearActions();
            jovString list = arg(action, "type");
            if (list.IsEmpty())
                list = "push";
            // What a page adds stays the page's, whoever clicks the button.
            button->addAction(KeptAction(innerAction(arg(action, "addaction")), action->getOrigin()), list);
            return 0;
        }},
        {"setbuttonimages", [](Action *action) {
            if (Button *button = buttonWithId(arg(action, "view"))) {
                const jovString up = arg(action, "upimage");
                const jovString down = arg(action, "downimage");
                const jovString disabled = firstArg(action, {"disabledupimage", "disabledimage"});
                const jovString disabledDown = arg(action, "disableddownimage");
                const jovString hot = arg(action, "hotimage");
                // All five pictures are checked before the first is set, so a refusal leaves the
                // button as it was. It gives 1, whereas a missing button gives 0.
                if (!pageMayShowPictures(action, button->getDrawTool(), {up, down, disabled, disabledDown, hot}))
                    return 1;
                button->setImages(up, down, disabled, disabledDown, hot, false);
                button->updateViewable();
            }
            return 0;
        }},
        {"settogglebuttonstate", [](Action *action) {
            Button *button = buttonWithId(arg(action, "buttonid"));
            if (!button)
                return 1;
            // Any text other than these four words, an empty one included, flips the present
            // state.
            const jovString state = arg(action, "state").ToLower();
            if (state == "up" || state == "off")
                button->setUpState(true);
            else if (state == "down" || state == "on")
                button->setUpState(false);
            else
                button->setUpState(!button->isUp());
            button->updateViewable();
            return 0;
        }},
        {"simulatebutton", simulateButton},
        {"enablebutton", enableControl},
        {"enablechoicebutton", enableControl},
        {"enablecontrol", enableControl},
        {"configurechoicebuttonitems", [](Action *action) {
            // A missing choice button is passed over here, while "setchoiceselection" reports it
            // with 1.
            jovTools::jovChoiceButton *choice = choiceControl(arg(action, "choicebutton"));
            if (choice) {
                const jovTools::jovChoiceButtonItems items =
                    choice->getChoiceButtonItemSubset(commaParts(arg(action, "items")));
                choice->setChoiceItems(&items, arg(action, "selecteditem"));
            }
            return 0;
        }},
        {"setchoiceselection", [](Action *action) {
            const jovString id = firstArg(action, {"choiceid", "choice"});
            // The view has to pass two tests: the general type name here, then one of the two
            // kinds choiceControl accepts.
            jovViewable *viewable = viewableOfType(id, "jovChoiceButton");
            jovTools::jovChoiceButton *choice = viewable ? choiceControl(id) : nullptr;
            if (!choice)
                return 1;
            const jovString item = arg(action, "item");
            choice->setChoiceSelection(item);
            // Selecting alone does not ask for the item's actions; they are run only on request,
            // and after the selection is set, so that they meet the new one.
            if (firstArg(action, {"actions", "doactions"}).ToBool(nullptr))
                choice->performActionsForItem(item);
            return 0;
        }},
        {"setslidervalue", [](Action *action) {
            // The result is 0 whether or not a slider was found.
            if (auto *slider = dynamic_cast<ActionSlider *>(viewableOfType(arg(action, "slider"), "ActionSlider")))
                slider->setSliderValue(float(arg(action, "value").ToDouble(nullptr)));
            return 0;
        }},
        {"settextedit", [](Action *action) {
            auto *edit = dynamic_cast<jovTools::jovTextEdit *>(viewableOfType(arg(action, "textedit"), "jovTextEdit"));
            if (!edit)
                return 1;
            // A text made from a page's text is the page's, whoever sets it.
            const jovTools::jovDataHolder::PageTextWatch valueWatch;
            // Evaluating the argument may take in a page's text, so this read has to stand between
            // making the watch and asking it.
            const jovString value = arg(action, "value");
            const bool pageText = valueWatch.tookIn();
            edit->setText(value, pageText || jovTools::pageaccess::inPageScope());
            edit->markWriter(pageText);
            // The delegate is told of a lost focus by hand, after text and mark are set, so that
            // it finds both in place.
            if (arg(action, "losefocus").ToLower().StartsWith("t") && edit->delegate)
                edit->delegate->onLoseFocus(edit);
            return 0;
        }},
        {"showtextedit", [](Action *action) {
            auto *edit = dynamic_cast<jovTools::jovTextEdit *>(viewableOfType(arg(action, "textedit"), "jovTextEdit"));
            if (!edit)
                return 1;
            // An empty "editable" or "visible" leaves that state alone. A "visible" text that
            // starts with "s" flips the present state; any other is read as yes or no.
            const jovString editable = arg(action, "editable");
            if (!editable.IsEmpty())
                edit->setEditable(editable.ToBool(nullptr));
            const jovString visible = arg(action, "visible");
            if (!visible.IsEmpty())
                edit->setVisible(visible.ToLower().StartsWith("s") ? !edit->isVisible() : visible.ToBool(nullptr));
            return 0;
        }},
        {"addshelfaction", [](Action *action) {
            const jovString shelfId = arg(action, "shelf");
            jovTools::jovShelf *shelf = jovTools::jovShelf::getShelfWithId(shelfId);
            if (!shelf)
                return 0; // the target would only be deleted again
            auto *target = new jovTools::jovShelfItemTargetAction(
                KeptAction(innerAction(arg(action, "addaction")), action->getOrigin()), shelf->getBoundModel());
            jovTools::jovShelfItem *item =
                jovTools::jovShelf::putTargetOnShelf(shelfId, target, arg(action, "label"), arg(action, "template"));
            // Without an item the shelf has not taken the target, so it is freed here; once there
            // is an item, it must not be.
            if (!item) {
                delete target;
                return 0;
            }
            // The new item's button is pressed at once only if "activate" starts with "t"; by
            // default the item just waits on the shelf.
            if (trueArg(action, "activate", false) && item->getButton())
                item->getButton()->simulateButtonPush(true, true, false, false);
            return 0;
        }},
        {"enablemenuitem", [](Action *action) {
            // When the program runs without a widget application there is no menu to change, and
            // the command does nothing. An empty "enabled" counts as true.
            if (qobject_cast<QApplication *>(QCoreApplication::instance()))
                MainFrame::getMainFrame()->enableMenuItem(arg(action, "menu"), arg(action, "item"),
                                                          notFalseArg(action, "enabled", true));
            return 0;
        }},
        {"performactionfrominput", [](Action *action) {
            // Without a widget application the prompt gets no parent window.
            QWidget *parent = qobject_cast<QApplication *>(QCoreApplication::instance()) ? MainFrame::getMainFrame()
                                                                                         : nullptr;
            const jovString text = jovTools::jovPrompt::askForString("Perform Action", "Action string:", jovString(), parent);
            // Asked for by the action: it runs with that action's origin.
            ActionManager::PerformAction(text, nullptr, false, action->getOrigin());
            return 0;
        }},
        {"sendmessagetoview", [](Action *action) { return sendMessageToView(action, &sender); }},
    });
}

} // namespace controlcommands

void registerControlCommands()
{
    // The call is qualified because the plain name would call this same function again without
    // end.
    controlcommands::registerControlCommands();
}

} // namespace vornik
