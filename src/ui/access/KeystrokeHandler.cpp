/*
 * Turns key presses into the current lab's actions. loadActions fills a map from key sequence to
 * action list, eventFilter looks each key press up in it, and peformActionsForSequence runs the
 * list that is found. Unbound presses and other events go to the next filter, or to QObject when
 * there is none. Loading adds to the map without emptying it, so clear has to come first when one
 * lab replaces another.
 */
#include "ui/access/KeystrokeHandler.h"

#include "action/ActionManager.h"
#include "jovTools/ui/jovTextEdit.h"
#include "jovTools/xml/jovXMLElement.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

using jovTools::jovString;
using jovTools::jovXMLElement;

namespace vornik {

KeystrokeHandler *KeystrokeHandler::sInstance = nullptr;

namespace {

// The window a key press is delivered to: a widget's, or the one of the
// native window that receives it first.
QWidget *windowReceiving(QObject *target)
{
    if (auto *widget = qobject_cast<QWidget *>(target))
        return widget->window();
    // Qt hands a key press to the native window before the focus widget, and an application-wide
    // filter sees that first delivery. The matching widget window is therefore looked up through
    // its handle.
    if (auto *window = qobject_cast<QWindow *>(target)) {
        for (QWidget *topLevel : QApplication::topLevelWidgets()) {
            if (topLevel->windowHandle() == window)
                return topLevel;
        }
    }
    return QApplication::activeWindow();
}

} // namespace

KeystrokeHandler::KeystrokeHandler(QObject *nextFilter) : QObject(nullptr), mNextFilter(nextFilter)
{
    sInstance = this;
}

KeystrokeHandler::~KeystrokeHandler()
{
    // A newer handler may have taken over sInstance, and destroying the older one must not clear
    // it.
    if (sInstance == this)
        sInstance = nullptr;
}

void KeystrokeHandler::loadActions(jovXMLElement *root)
{
    if (!root)
        return;
    jovXMLElement *list = root->getFirstChild("KeystrokeActions");
    if (!list)
        return;
    for (jovXMLElement *binding : list->getChildren(jovString("KeystrokeAction"))) {
        const std::vector<jovXMLElement *> keys = binding->getChildren(jovString("Keystroke"));
        if (keys.empty())
            continue;
        std::vector<KeptAction> actions;
        for (jovXMLElement *action : binding->getChildren(jovString("Action")))
            actions.emplace_back(action->getValue(), ActionOrigin::View);
        // Each Keystroke gets its own copy of the list. A binding without Action elements is
        // stored with an empty list: its key performs nothing, yet eventFilter still consumes it.
        for (jovXMLElement *key : keys)
            mBindings[QKeySequence::fromString(key->getValue().toQString(), QKeySequence::NativeText)] = actions;
    }
}

void KeystrokeHandler::clear()
{
    mBindings.clear();
}

std::vector<KeptAction> KeystrokeHandler::getActionsForSequence(const QKeySequence &sequence) const
{
    auto found = mBindings.find(sequence);
    return found == mBindings.end() ? std::vector<KeptAction>() : found->second;
}

void KeystrokeHandler::peformActionsForSequence(const QKeySequence &sequence)
{
    // A copy: an action may load another lab and so replace the bindings.
    const std::vector<KeptAction> actions = getActionsForSequence(sequence);
    const jovString place = jovString(" in key \"") + jovString(sequence.toString(QKeySequence::PortableText)) + "\"";
    for (const KeptAction &action : actions)
        ActionManager::PerformKept(action, nullptr, place);
}

bool KeystrokeHandler::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *keyEvent = static_cast<QKeyEvent *>(event);
        // Flags outside this mask are dropped so that they cannot spoil the match. For Ctrl+R, the
        // key 0x52 and the control flag 0x04000000 combine to 0x04000052. The sequence made here
        // is one stroke long, so a binding of several strokes in a row does not match it.
        const Qt::KeyboardModifiers flags = keyEvent->modifiers()
                                            & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier
                                               | Qt::MetaModifier | Qt::KeypadModifier);
        const QKeySequence sequence(int(keyEvent->key()) | int(flags));
        if (mBindings.count(sequence)) {
            // The key starts its actions as a button's click does: the
            // field being typed in is left first.
            jovTools::jovTextEdit::leaveFieldBeingTypedIn(windowReceiving(watched));
            peformActionsForSequence(sequence);
            return true;
        }
    }
    if (mNextFilter)
        return mNextFilter->eventFilter(watched, event);
    return QObject::eventFilter(watched, event);
}

} // namespace vornik
