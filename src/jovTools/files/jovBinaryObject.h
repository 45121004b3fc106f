#pragma once
// A binary stream that writes into memory and reads back what it has written.

#include "jovTools/files/jovStreamable.h"

namespace jovTools {

class jovBinaryObject : public jovStreamable
{
public:
    explicit jovBinaryObject(jovString name);
    ~jovBinaryObject() override = default;

    jovString getName() override;

    void write(char c) override;
    void write(const char *data, int count) override;
    void write(const int *data, int count) override;
    void write(const float *data, int count) override;
    void write(const unsigned int *data, int count) override;
    void write(const short *data, int count) override;
    void write(const unsigned long *data, int count) override;
    using jovStreamable::write;

    // Copies everything written so far into a new input buffer, read from the
    // first byte; false once a write has failed. The argument is not used.
    bool loadInputBuffer(jovString unused = jovString()) override;

    // Whether a write has failed; a failed object refuses loadInputBuffer.
    bool hasFailed() const { return mFailed; }

protected:
    void putBytes(const QByteArray &bytes) override;

private:
    jovString mName;
    QByteArray mWritten;
    bool mFailed = false;
};

} // namespace jovTools
