#pragma once
// Output stream that passes everything on to several streams it owns.

#include "jovTools/files/jovOutputStream.h"

#include <vector>

namespace jovTools {

class jovOutputStreamHub : public jovOutputStream
{
    Q_OBJECT
public:
    jovOutputStreamHub();
    ~jovOutputStreamHub() override;

    // Appends a stream (null is ignored); the hub owns it from now on.
    void addOutputStream(jovOutputStream *stream);
    // Deletes every stream and empties the list.
    void deleteOutputStreams();

    // Each runs on every stream in order, even after one fails; true when
    // all answered true (an empty hub answers true).
    bool openStream(ReadWriteMode mode) override;
    bool closeStream() override;
    bool isOpen() override;
    bool writeString(const jovString &text) override;

private:
    std::vector<jovOutputStream *> mStreams;
};

} // namespace jovTools
