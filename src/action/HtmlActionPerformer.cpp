/*
 * Supplies the names of the HTML pane commands and inherits the performing of them from
 * ActionPerformer; it is a listener as well, but its listen() ignores every event.
 */
#include "action/HtmlActionPerformer.h"

namespace vornik {

HtmlActionPerformer::HtmlActionPerformer() : jovTools::Listener(nullptr) {}

void HtmlActionPerformer::listen(ListenerEvent, void *) {}

HtmlActionPerformer::~HtmlActionPerformer() = default;

const std::vector<const char *> &HtmlActionPerformer::getActionNames() const
{
    static const std::vector<const char *> names = {
        "loadhtmlpage",
        "loadinstructionpage",
        "sethtml",
        "deletehtmlwindow",
        "scalehtmltext",
        "scalehtml",
        "calljavascript",
        "printhtmlfile",
        "printhtml",
        "jovhtmlobject",
    };
    return names;
}

} // namespace vornik
