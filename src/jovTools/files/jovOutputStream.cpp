/*
 * Builds the shared text helpers on the writeString that subclasses supply. listenToProcess
 * connects a process's signals to the slots here, which turn each signal into one report written
 * to the stream. Only openWriteClose opens and closes the stream itself; the other helpers write
 * to it as it stands.
 */
#include "jovTools/files/jovOutputStream.h"

#include <QMutex>

#include <cstring>

namespace jovTools {

namespace {

// One lock for the open-write-close sequences of every stream, made on
// first use.
QMutex &openWriteCloseMutex()
{
    static QMutex mutex;
    return mutex;
}

jovString repeated(char c, int count)
{
    // A zero or negative count gives an empty text, which is still passed to writeString.
    return jovString(count > 0 ? QByteArray(count, c) : QByteArray());
}

} // namespace

jovOutputStream::jovOutputStream(QObject *parent) : QObject(parent) {}

jovOutputStream::~jovOutputStream() = default;

bool jovOutputStream::write(jovOutputStream *stream, const jovString &text)
{
    if (!stream)
        return false;
    return stream->writeString(text);
}

bool jovOutputStream::writeTab(int count)
{
    return writeString(repeated('\t', count));
}

bool jovOutputStream::writeLineEnd(int count)
{
    return writeString(repeated('\n', count));
}

bool jovOutputStream::listenToProcess(QProcess *process)
{
    // Null drops the process, and a finish report then carries no output.
    mProcess = process;
    if (!process)
        return true;
    process->setProcessChannelMode(QProcess::MergedChannels);
    connect(process, &QProcess::started, this, &jovOutputStream::onProcessStarted);
    // QOverload picks the two-argument signal, since Qt 5 also has a finished with the exit code
    // alone.
    connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &jovOutputStream::onProcessFinished);
    // A process that fails to start never emits finished, so this is its only report; a crash
    // brings both reports.
    connect(process, &QProcess::errorOccurred, this, &jovOutputStream::onProcessError);
    return true;
}

void jovOutputStream::onProcessStarted()
{
    writeString(jovString("Process started\n"));
}

void jovOutputStream::onProcessFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    QByteArray report("Process finished with exit code: ");
    report.append(QByteArray::number(exitCode));
    report.append(" and exit status: ");
    report.append(exitStatus == QProcess::NormalExit ? "normal\n" : "crashed\n");
    report.append("Process output:\n");
    if (mProcess) {
        const QByteArray output = mProcess->readAllStandardOutput();
        // The output is cut at its first zero byte: "ab", a zero and "cd" add just "ab".
        report.append(output.constData(),
                      static_cast<int>(qstrnlen(output.constData(), static_cast<uint>(output.size()))));
    }
    writeString(jovString(report));
}

void jovOutputStream::onProcessError(QProcess::ProcessError error)
{
    // Preset so that a value matching no case still prints text.
    const char *what = "unknown error\n";
    switch (error) {
    case QProcess::FailedToStart:
        what = "failed to start\n";
        break;
    case QProcess::Crashed:
        what = "crash\n";
        break;
    case QProcess::Timedout:
        what = "timeout\n";
        break;
    case QProcess::ReadError:
        what = "read error\n";
        break;
    case QProcess::WriteError:
        what = "write error\n";
        break;
    case QProcess::UnknownError:
        break;
    }
    writeString(jovString("Process error: ") + what);
}

void jovOutputStream::openWriteClose(QString text, bool append)
{
    QMutex &mutex = openWriteCloseMutex();
    // The write goes ahead even when the lock cannot be had within a second.
    const bool locked = mutex.tryLock(1000);
    // A stream that does not open drops the text, and the caller is not told.
    if (openStream(append ? APPEND_MODE : WRITE_MODE)) {
        writeString(jovString(text));
        closeStream();
    }
    // A mutex may be unlocked only by the thread that holds it, so a timed-out lock is left alone.
    if (locked)
        mutex.unlock();
}

} // namespace jovTools
