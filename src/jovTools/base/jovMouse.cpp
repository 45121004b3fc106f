/*
 * Keeps the current tool's mode as one text, cuts it at its last colon on request, and asks an
 * installed function for the pointer's position.
 */
#include "jovTools/base/jovMouse.h"

#include "jovTools/values/jovDataHolder.h"

namespace jovTools {

namespace {

jovMouse::PositionSource &positionSource()
{
    static jovMouse::PositionSource source;
    return source;
}

} // namespace

jovString jovMouse::sFullMode("select");

jovString jovMouse::getFullMode()
{
    return sFullMode;
}

jovString jovMouse::getMode()
{
    // "pencil:red:2" gives "pencil:red" here and "2" from getModeArgs.
    return sFullMode.BeforeLast(':', false);
}

jovString jovMouse::getModeArgs()
{
    return sFullMode.AfterLast(':', true);
}

void jovMouse::setMode(const jovString &fullMode)
{
    // Must run before sFullMode is replaced, or both holders would name the new mode.
    jovDataHolder::setDataHolderValue("previous_mousemode", sFullMode, "");
    jovDataHolder::setDataHolderValue("MouseMode", fullMode, "");
    sFullMode = fullMode;
}

jovPosition jovMouse::getPosition()
{
    const PositionSource &source = positionSource();
    return source ? source() : jovPosition(-1.0f, -1.0f);
}

void jovMouse::setPositionSource(PositionSource source)
{
    positionSource() = std::move(source);
}

} // namespace jovTools
