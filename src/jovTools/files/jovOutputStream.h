#pragma once
// Abstract sink for text: console, in-memory string, text file or a hub of
// several. Subclasses implement the four stream operations.

#include "jovTools/text/jovString.h"

#include <QObject>
#include <QProcess>

namespace jovTools {

// How a stream is opened. Callers pass plain numbers; the names below are
// the values every stream understands (the text file also reads with 3).
typedef int ReadWriteMode;

class jovOutputStream : public QObject
{
    Q_OBJECT
public:
    enum : int {
        NO_MODE = 0,     // opens nothing
        WRITE_MODE = 1,  // replace what the target held
        APPEND_MODE = 2, // add to the end of the target
        READ_MODE = 3    // text files only: open for reading
    };

    explicit jovOutputStream(QObject *parent = nullptr);
    ~jovOutputStream() override;

    virtual bool openStream(ReadWriteMode mode) = 0;
    virtual bool closeStream() = 0;
    virtual bool isOpen() = 0;
    virtual bool writeString(const jovString &text) = 0;

    // False for a null stream, else the stream's own answer.
    static bool write(jovOutputStream *stream, const jovString &text);
    // Writes count tabs (or line feeds) with one writeString call.
    bool writeTab(int count);
    bool writeLineEnd(int count);

    // Reports the life of a child process (start, finish with its output,
    // errors) into this stream. The process is not owned and must outlive
    // its use here. Its error channel is merged into its output channel.
    bool listenToProcess(QProcess *process);

public Q_SLOTS:
    void onProcessStarted();
    void onProcessFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void onProcessError(QProcess::ProcessError error);
    // Opens (append or replace), writes the text and closes again; the
    // sequences of all streams are serialised by one process-wide lock.
    void openWriteClose(QString text, bool append);

private:
    QProcess *mProcess = nullptr;
};

} // namespace jovTools
