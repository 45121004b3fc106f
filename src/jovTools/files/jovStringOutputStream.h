#pragma once
// Output stream into a string in memory.

#include "jovTools/files/jovOutputStream.h"

namespace jovTools {

class jovStringOutputStream : public jovOutputStream
{
    Q_OBJECT
public:
    // When ownsTarget is true the stream deletes the target on closing.
    jovStringOutputStream(jovString *target, bool ownsTarget);
    ~jovStringOutputStream() override;

    bool openStream(ReadWriteMode mode) override;
    bool closeStream() override;
    bool isOpen() override;
    // Write mode replaces the target's text; any other mode appends.
    bool writeString(const jovString &text) override;

private:
    jovString *mTarget;
    bool mOwnsTarget;
    int mMode = NO_MODE;
};

} // namespace jovTools
