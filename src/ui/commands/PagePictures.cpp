/*
 * Decides whether an action may go on with the pictures it names, by loading each through the
 * drawing tool while a page's file reads are being watched.
 */
#include "ui/commands/PagePictures.h"

#include "action/Action.h"
#include "action/ApplicationActions.h"
#include "action/PageFiles.h"
#include "jovTools/ui/jovGraphicsTool.h"

namespace vornik {

bool pageMayShowPictures(Action *action, jovTools::jovGraphicsTool *tool,
                         std::initializer_list<jovTools::jovString> names)
{
    if (!action || action->getOrigin() != ActionOrigin::Page)
        return true;
    appactions::PageReads reads(action);
    for (const jovTools::jovString &name : names) {
        if (name.IsEmpty())
            continue;
        // With no tool nothing is looked up, so a name holding "/" is refused and a plain name
        // passes.
        const bool shown = tool && tool->getImage(name);
        if (!reads.passed())
            return false;
        // A path that gives no picture now could give one when it is drawn.
        if (!shown && name.Find('/') >= 0) {
            appactions::logRefusal(action, jovTools::jovString("a page shows only pictures it may read: ") + name);
            return false;
        }
    }
    return true;
}

} // namespace vornik
