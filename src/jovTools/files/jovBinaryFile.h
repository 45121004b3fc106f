#pragma once
// A binary stream that writes into a file and reads a whole file back.

#include "jovTools/files/jovStreamable.h"

#include <QFile>

namespace jovTools {

class jovBinaryFile : public jovStreamable
{
public:
    jovBinaryFile() = default;
    ~jovBinaryFile() override;

    // The path of the file open for output, empty otherwise.
    jovString getName() override;

    // Creates or truncates the file; false when it cannot be opened.
    bool openForOutput(jovString path);
    // A failure to close only leaves the file in its failed state.
    void closeOutputFile();

    void write(char c) override;
    void write(const char *data, int count) override;
    void write(const int *data, int count) override;
    void write(const float *data, int count) override;
    void write(const unsigned int *data, int count) override;
    void write(const short *data, int count) override;
    void write(const unsigned long *data, int count) override;
    using jovStreamable::write;

    // Reads the whole file into a new input buffer; false when it cannot be read.
    bool loadInputBuffer(jovString path) override;

protected:
    void putBytes(const QByteArray &bytes) override;
    jovString sinkWord() const override { return "filestream"; }

private:
    QFile mOutput;
    jovString mName;
};

} // namespace jovTools
