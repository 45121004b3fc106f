#pragma once
// The lab's key bindings. One application-wide event filter: every key press
// anywhere in the program passes through it first; a press whose key
// sequence the current lab binds performs that binding's action strings and
// is consumed, any other event goes on to the next filter (the application
// object). The lab loader empties the bindings and reads the new lab's at
// every lab load.
//
// Bindings come from each root of the lab's interface description:
//   <KeystrokeActions>                  (only the first is read)
//     <KeystrokeAction>
//       <Keystroke>Ctrl+R</Keystroke>   (one or more, Qt's native text)
//       <Action>action=...</Action>     (zero or more, in order)
//     </KeystrokeAction>
//   </KeystrokeActions>
// A later binding of a sequence replaces the earlier one. A key press makes
// its sequence from the key and its modifiers exactly as reported, keypad
// included, so a keypad digit never matches a binding of the plain digit.
// A bound press first leaves the text field of its window being typed in,
// so the actions see what the field shows. The bindings are the lab's: their
// actions are performed as the lab window's own.
// Main thread only.

#include "jovTools/events/KeptAction.h"
#include "jovTools/text/jovString.h"

#include <QKeySequence>
#include <QObject>

#include <map>
#include <vector>

namespace jovTools {
class jovXMLElement;
}

namespace vornik {

class KeystrokeHandler : public QObject
{
public:
    // Asks the next filter (may be null) about every event it does not
    // consume; made without a Qt parent.
    explicit KeystrokeHandler(QObject *nextFilter);
    ~KeystrokeHandler() override;

    // The handler the application installed; null when there is none.
    static KeystrokeHandler *instance() { return sInstance; }

    // Adds the bindings under the root; null does nothing.
    void loadActions(jovTools::jovXMLElement *root);
    void clear();
    std::vector<KeptAction> getActionsForSequence(const QKeySequence &sequence) const;
    // Performs (a copy of) the bound actions in order, without a model.
    void peformActionsForSequence(const QKeySequence &sequence);
    std::size_t bindingCount() const { return mBindings.size(); }

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QObject *mNextFilter;
    std::map<QKeySequence, std::vector<KeptAction>> mBindings;

    static KeystrokeHandler *sInstance;
};

} // namespace vornik
