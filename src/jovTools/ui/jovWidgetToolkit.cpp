#include "jovTools/ui/jovWidgetToolkit.h"

#include "jovTools/base/jovMouse.h"

#include <QCursor>

namespace jovTools {

void jovWidgetToolkit::install()
{
    jovMouse::setPositionSource([] { return jovPosition(QCursor::pos()); });
}

} // namespace jovTools
