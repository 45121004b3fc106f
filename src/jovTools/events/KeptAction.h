#pragma once
// Action text kept to be performed later (by a menu entry, a control, a key,
// a window), together with the origin of whoever handed it over: the lab's
// description, the program, or a page. What a page handed over stays the
// page's however long it is kept and whoever starts it, so it is kept only in
// this form, and performed only through it (ActionManager::PerformKept, and
// the view toolkit's jovViewable::performKept).

#include "jovTools/events/ActionOrigin.h"
#include "jovTools/text/jovString.h"

#include <utility>

namespace vornik {

class KeptAction
{
public:
    KeptAction(jovTools::jovString text, ActionOrigin giver) : mText(std::move(text)), mGiver(giver) {}

    const jovTools::jovString &text() const { return mText; }
    ActionOrigin giver() const { return mGiver; }
    bool fromPage() const { return mGiver == ActionOrigin::Page; }

private:
    jovTools::jovString mText;
    ActionOrigin mGiver;
};

} // namespace vornik
