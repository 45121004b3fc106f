#include "jovTools/files/jovConsoleOutputStream.h"

#include <cstdio>

namespace jovTools {

jovConsoleOutputStream::jovConsoleOutputStream() = default;

bool jovConsoleOutputStream::openStream(ReadWriteMode mode)
{
    return mode != NO_MODE;
}

bool jovConsoleOutputStream::closeStream()
{
    return true;
}

bool jovConsoleOutputStream::isOpen()
{
    return true;
}

bool jovConsoleOutputStream::writeString(const jovString &text)
{
    // Up to an inner NUL byte, no line end added; flushed so that the text
    // keeps its place among the output of child processes.
    std::fputs(text.toCString(), stdout);
    std::fflush(stdout);
    return true;
}

} // namespace jovTools
