/*
 * Writes text into a string reached through a pointer. openStream sets the mode that writeString
 * goes by, and closeStream, which the destructor also runs, deletes an owned target.
 */
#include "jovTools/files/jovStringOutputStream.h"

namespace jovTools {

jovStringOutputStream::jovStringOutputStream(jovString *target, bool ownsTarget)
    : mTarget(target), mOwnsTarget(ownsTarget)
{
}

jovStringOutputStream::~jovStringOutputStream()
{
    closeStream();
}

bool jovStringOutputStream::openStream(ReadWriteMode mode)
{
    if (mode == NO_MODE || !mTarget)
        return false;
    mMode = mode;
    return true;
}

bool jovStringOutputStream::closeStream()
{
    if (mOwnsTarget && mTarget) {
        delete mTarget;
        // Cleared so that a second close does not delete again and later writes return false.
        mTarget = nullptr;
    }
    return true;
}

bool jovStringOutputStream::isOpen()
{
    return mMode != NO_MODE;
}

bool jovStringOutputStream::writeString(const jovString &text)
{
    if (!mTarget)
        return false;
    // Writing "a" and then "b" leaves just "b" in this mode.
    if (mMode == WRITE_MODE)
        *mTarget = text;
    else
        mTarget->Append(text);
    return true;
}

} // namespace jovTools
