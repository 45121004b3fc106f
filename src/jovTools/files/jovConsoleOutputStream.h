#pragma once
// Output stream onto standard output.

#include "jovTools/files/jovOutputStream.h"

namespace jovTools {

class jovConsoleOutputStream : public jovOutputStream
{
    Q_OBJECT
public:
    jovConsoleOutputStream();

    bool openStream(ReadWriteMode mode) override; // any mode but 0
    bool closeStream() override;                  // nothing to close
    bool isOpen() override;                       // always open
    bool writeString(const jovString &text) override;
};

} // namespace jovTools
