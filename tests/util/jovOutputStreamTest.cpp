/*
 * Exercises output streams that share one interface of open, write, close and a check for being
 * open. Text reaches a string, the console or a hub that passes each call on to the streams it
 * owns, and two small test streams log calls or measure overlap. Mode 1 replaces and mode 2
 * appends, and openWriteClose picks between them from its flag, then runs the three steps as one
 * locked sequence. The later tests drive a stream through Qt signals, from a worker thread and
 * from child processes.
 */
#include "jovTools/files/jovConsoleOutputStream.h"
#include "jovTools/files/jovOutputStreamHub.h"
#include "jovTools/files/jovStringOutputStream.h"
#include "UtilTestPrint.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

using jovTools::jovConsoleOutputStream;
using jovTools::jovOutputStream;
using jovTools::jovOutputStreamHub;
using jovTools::jovString;
using jovTools::jovStringOutputStream;
using jovTools::ReadWriteMode;

namespace {

// Records every call; answers as configured; counts its own deletion.
class RecordingStream : public jovOutputStream
{
public:
    // The log and the counter are borrowed and must outlive the stream, because the destructor
    // still writes to the counter. Without a counter, deletion goes unrecorded.
    RecordingStream(std::vector<jovString> *log, bool answer, int *deleted = nullptr)
        : mLog(log), mAnswer(answer), mDeleted(deleted)
    {
    }
    ~RecordingStream() override
    {
        if (mDeleted)
            ++*mDeleted;
    }
    bool openStream(ReadWriteMode mode) override
    {
        // The call is logged before the answer is given, so a stream set to fail still shows that
        // it was reached.
        mLog->push_back("open " + jovTools::sfi(mode));
        return mAnswer;
    }
    bool closeStream() override
    {
        mLog->push_back("close");
        return mAnswer;
    }
    // Not logged, which is why the hub test's expected list has no entry for its isOpen call.
    bool isOpen() override { return mAnswer; }
    bool writeString(const jovString &text) override
    {
        mLog->push_back("write " + text);
        return mAnswer;
    }

private:
    std::vector<jovString> *mLog;
    bool mAnswer;
    int *mDeleted;
};

TEST(jovOutputStream, StaticWriteWithNullStreamFails)
{
    EXPECT_FALSE(jovOutputStream::write(nullptr, "text"));
    jovString target;
    jovStringOutputStream stream(&target, false);
    EXPECT_TRUE(jovOutputStream::write(&stream, "text"));
    EXPECT_EQ(target, "text");
}

// The repeated characters must arrive as a single write. A count of zero or below still makes one
// write, with empty text, and succeeds.
TEST(jovOutputStream, TabsAndLineEndsInOneWrite)
{
    struct Case { int count; bool tab; const char *want; };
    const Case cases[] = {
        {4, true, "write \t\t\t\t"}, {1, false, "write \n"}, {3, false, "write \n\n\n"},
        {0, true, "write "}, {-2, false, "write "},
    };
    for (const Case &c : cases) {
        std::vector<jovString> log;
        RecordingStream stream(&log, true);
        EXPECT_TRUE(c.tab ? stream.writeTab(c.count) : stream.writeLineEnd(c.count));
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0], c.want);
    }
    std::vector<jovString> log;
    RecordingStream failing(&log, false);
    // writeTab hands back the result of the underlying write, so a failing stream makes it fail
    // too.
    EXPECT_FALSE(failing.writeTab(2));
}

// Mode 1 replaces the whole target on every write, not just the first: "start" becomes "first",
// then "second". Modes 2 and 3 append. Mode 0 is refused and leaves the stream closed, yet writes
// still go through, so isOpen does not guard writeString.
TEST(jovStringOutputStream, ModesReplaceOrAppend)
{
    struct Case { int mode; bool opened; const char *want; };
    const Case cases[] = {
        {1, true, "second"},
        {2, true, "startfirstsecond"},
        {0, false, "startfirstsecond"}, // refused open: still appends
        {3, true, "startfirstsecond"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        jovString target("start");
        jovStringOutputStream stream(&target, false);
        EXPECT_FALSE(stream.isOpen());
        EXPECT_EQ(stream.openStream(c.mode), c.opened);
        EXPECT_EQ(stream.isOpen(), c.opened);
        EXPECT_TRUE(stream.writeString("first"));
        EXPECT_TRUE(stream.writeString("second"));
        EXPECT_EQ(target, c.want);
        EXPECT_TRUE(stream.closeStream());
        EXPECT_EQ(stream.isOpen(), c.opened); // closing does not change it
        EXPECT_EQ(target, c.want);            // not owned: kept
    }
}

// The ownership flag is set although there is no target, so closing must cope with having nothing
// to delete, and still reports success.
TEST(jovStringOutputStream, WithoutTargetRefuses)
{
    jovStringOutputStream stream(nullptr, true);
    EXPECT_FALSE(stream.openStream(1));
    EXPECT_FALSE(stream.isOpen());
    EXPECT_FALSE(stream.writeString("x"));
    EXPECT_TRUE(stream.closeStream());
}

// The true flag hands the string over to the stream. After the first close the text no longer
// exists, so the test can judge only by return values.
TEST(jovStringOutputStream, OwnedTargetDeletedOnceOnClose)
{
    // A second delete would show as a crash under the sanitizers; the
    // stream must forget the target once it has deleted it.
    auto *stream = new jovStringOutputStream(new jovString("owned"), true);
    EXPECT_TRUE(stream->openStream(2));
    EXPECT_TRUE(stream->writeString("+"));
    EXPECT_TRUE(stream->closeStream());
    EXPECT_FALSE(stream->writeString("late")); // target is gone
    EXPECT_TRUE(stream->closeStream());        // second close: nothing left to delete
    delete stream;                             // destructor closes again
}

// Of the modes tried, only 0 is refused. Closing reports success but the console still counts as
// open, so later writes work.
TEST(jovConsoleOutputStream, PrintsUpToNulWithoutLineEnd)
{
    jovConsoleOutputStream console;
    EXPECT_FALSE(console.openStream(0));
    EXPECT_TRUE(console.openStream(1));
    EXPECT_TRUE(console.openStream(7));
    EXPECT_TRUE(console.isOpen());
    EXPECT_TRUE(console.closeStream());
    EXPECT_TRUE(console.isOpen());
    testing::internal::CaptureStdout();
    EXPECT_TRUE(console.writeString("one"));
    // The explicit length of 10 keeps the NUL and the text after it inside the string; without it
    // QByteArray would stop at the NUL. Output then ends at the NUL and prints just "two".
    EXPECT_TRUE(console.writeString(jovString(QByteArray("two\0hidden", 10))));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "onetwo");
}

// An empty hub succeeds at everything. With streams added, a call succeeds only if all of them do.
TEST(jovOutputStreamHub, PassesEveryCallToAllStreamsInOrder)
{
    std::vector<jovString> log;
    int deleted = 0;
    auto *hub = new jovOutputStreamHub;
    EXPECT_TRUE(hub->openStream(1)); // empty hub
    EXPECT_TRUE(hub->writeString("x"));
    EXPECT_TRUE(hub->isOpen());
    EXPECT_TRUE(hub->closeStream());

    hub->addOutputStream(new RecordingStream(&log, true, &deleted));
    // A null stream must be skipped: the later checks expect three log entries per call and three
    // deletions.
    hub->addOutputStream(nullptr);
    // The failing stream sits in the middle, so the third stream's log entries prove that a
    // failure does not stop the round.
    hub->addOutputStream(new RecordingStream(&log, false, &deleted));
    hub->addOutputStream(new RecordingStream(&log, true, &deleted));

    EXPECT_FALSE(hub->openStream(2));
    EXPECT_FALSE(hub->writeString("row"));
    EXPECT_FALSE(hub->isOpen());
    EXPECT_FALSE(hub->closeStream());
    const std::vector<jovString> want = {
        "open 2", "open 2", "open 2", "write row", "write row", "write row",
        "close", "close", "close",
    };
    EXPECT_EQ(log, want);

    hub->deleteOutputStreams();
    EXPECT_EQ(deleted, 3);
    log.clear();
    // With its streams deleted the hub must also have dropped their pointers; it behaves as an
    // empty hub again and the log stays clear.
    EXPECT_TRUE(hub->writeString("after"));
    EXPECT_TRUE(log.empty());

    auto *twice = new RecordingStream(&log, true, &deleted);
    hub->addOutputStream(twice);
    // The same pointer is held twice but may be deleted only once, which takes the count from 3 to
    // 4.
    hub->addOutputStream(twice);
    delete hub; // owned streams go with the hub, each once
    EXPECT_EQ(deleted, 4);
}

TEST(jovOutputStreamHub, ConsoleAndStringReceiveTheSameText)
{
    jovString target;
    jovOutputStreamHub hub;
    hub.addOutputStream(new jovConsoleOutputStream);
    // The hub deletes the stream, but the false flag keeps the target out of that, so the string
    // stays with the test.
    hub.addOutputStream(new jovStringOutputStream(&target, false));
    EXPECT_TRUE(hub.openStream(1));
    testing::internal::CaptureStdout();
    EXPECT_TRUE(hub.writeString("same"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "same");
    EXPECT_EQ(target, "same");

    // A string stream without target fails; the others are still written.
    jovOutputStreamHub partial;
    jovString other;
    partial.addOutputStream(new jovStringOutputStream(nullptr, false));
    partial.addOutputStream(new jovStringOutputStream(&other, false));
    EXPECT_FALSE(partial.writeString("kept"));
    EXPECT_EQ(other, "kept");
}

// The flag maps to a mode: true opens with 2 and appends, false opens with 1 and replaces. The
// QString must reach writeString as UTF-8, so the accented letter becomes the two bytes C3 A9.
TEST(jovOutputStream, OpenWriteCloseAppendsOrReplaces)
{
    std::vector<jovString> log;
    RecordingStream recording(&log, true);
    recording.openWriteClose(QString::fromUtf8("caf\xC3\xA9"), true);
    recording.openWriteClose("x", false);
    const std::vector<jovString> want = {
        "open 2", "write caf\xC3\xA9", "close", "open 1", "write x", "close",
    };
    EXPECT_EQ(log, want);

    // When the open fails nothing is written or closed.
    std::vector<jovString> refusedLog;
    RecordingStream refused(&refusedLog, false);
    refused.openWriteClose("lost", true);
    EXPECT_EQ(refusedLog, std::vector<jovString>{"open 2"});

    jovString target("old");
    jovStringOutputStream stream(&target, false);
    QElapsedTimer clock;
    clock.start();
    stream.openWriteClose("a", true);
    stream.openWriteClose("b", true);
    EXPECT_EQ(target, "oldab");
    stream.openWriteClose("c", false);
    EXPECT_EQ(target, "c");
    EXPECT_LT(clock.elapsed(), 900); // no call waited for the lock
}

// Counts how many open-write-close sequences run at the same moment.
class OverlapStream : public jovOutputStream
{
public:
    // Both counters are shared by the streams of all threads, so they are atomic and belong to the
    // test.
    explicit OverlapStream(std::atomic<int> *inside, std::atomic<int> *peak)
        : mInside(inside), mPeak(peak)
    {
    }
    bool openStream(ReadWriteMode) override
    {
        const int now = ++*mInside;
        int seen = mPeak->load();
        // Raises the peak to this thread's count unless a higher one is already there. A failed
        // exchange reloads seen: with now at 2, if another thread stores 3 first, seen becomes 3
        // and the loop ends without lowering the peak.
        while (now > seen && !mPeak->compare_exchange_weak(seen, now)) {
        }
        return true;
    }
    bool closeStream() override
    {
        // Balances the increment in openStream; a sequence that skipped its close would leave the
        // count too high for the next one.
        --*mInside;
        return true;
    }
    bool isOpen() override { return true; }
    bool writeString(const jovString &) override
    {
        // Holding the sequence open for 5 ms gives other threads time to enter, so a missing lock
        // would show as a peak above 1.
        QThread::msleep(5);
        return true;
    }

private:
    std::atomic<int> *mInside;
    std::atomic<int> *mPeak;
};

// Each thread has its own stream, so the lock must be shared between stream objects; one lock per
// object would let the four threads overlap.
TEST(jovOutputStream, OpenWriteCloseSequencesNeverOverlap)
{
    std::atomic<int> inside{0};
    std::atomic<int> peak{0};
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back(QThread::create([&inside, &peak] {
            OverlapStream stream(&inside, &peak);
            for (int i = 0; i < 5; ++i)
                stream.openWriteClose("line", true);
        }));
        threads.back()->start();
    }
    // The threads use inside and peak by reference, so they have to finish before these locals go
    // away. The 20 sequences need at least 100 ms when run one after another, far below the limit.
    for (auto &thread : threads)
        ASSERT_TRUE(thread->wait(20000));
    // Exactly 1 also proves that the sequences ran, since a peak of 0 would mean no stream was
    // opened.
    EXPECT_EQ(peak.load(), 1);
}

// A worker's log signal reaches a stream on the main thread, queued.
class LogEmitter : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void logMessage(QString text, bool append);
};

TEST(jovOutputStream, LogSignalFromWorkerThreadIsWrittenOnOwnerThread)
{
    jovString target;
    jovStringOutputStream stream(&target, false);
    LogEmitter emitter;
    // The default connection type is decided at each emit. The signal is raised on the worker
    // while the stream belongs to the main thread, so Qt queues the call instead of running it on
    // the worker.
    QObject::connect(&emitter, &LogEmitter::logMessage, &stream, &jovOutputStream::openWriteClose);
    std::unique_ptr<QThread> worker(QThread::create([&emitter] {
        Q_EMIT emitter.logMessage("one\n", true);
        Q_EMIT emitter.logMessage("two\n", true);
    }));
    worker->start();
    // Waiting blocks the main thread without running its event loop, so the two queued calls stay
    // pending until processEvents delivers them in the order they were emitted.
    ASSERT_TRUE(worker->wait(10000));
    EXPECT_EQ(target, ""); // queued, not yet delivered
    QCoreApplication::processEvents();
    EXPECT_EQ(target, "one\ntwo\n");
}

TEST(jovOutputStream, ReportsChildProcessLife)
{
    jovString target;
    jovStringOutputStream stream(&target, false);
    QProcess process;
    // Listening has to begin before the start, or the "Process started" line could be missed.
    EXPECT_TRUE(stream.listenToProcess(&process));
    process.start("/bin/sh", {"-c", "printf ok; printf ' err' >&2; exit 3"});
    // The wait itself makes QProcess emit its signals, so the report is complete on return without
    // an event loop. The exit line comes before the output, and the text from standard error
    // follows that from standard output.
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(target, "Process started\n"
                      "Process finished with exit code: 3 and exit status: normal\n"
                      "Process output:\nok err");

    jovString normal;
    jovStringOutputStream normalStream(&normal, false);
    QProcess ok;
    normalStream.listenToProcess(&ok);
    ok.start("/bin/sh", {"-c", "printf ok"});
    ASSERT_TRUE(ok.waitForFinished(10000));
    // Cuts off the start line and compares the rest. With nothing on standard error the report
    // ends right after "ok".
    EXPECT_EQ(normal.AfterFirst(jovString("Process started\n"), true),
              "Process finished with exit code: 0 and exit status: normal\nProcess output:\nok");
}

TEST(jovOutputStream, ReportsProcessErrors)
{
    jovString target;
    jovStringOutputStream stream(&target, false);
    QProcess process;
    stream.listenToProcess(&process);
    process.start("/nonexistent/program-that-is-not-there", QStringList());
    process.waitForStarted(5000);
    // A program that cannot be started gives the error line alone, with no start or finish line
    // around it.
    EXPECT_EQ(target, "Process error: failed to start\n");

    struct Case { QProcess::ProcessError error; const char *want; };
    const Case cases[] = {
        {QProcess::FailedToStart, "Process error: failed to start\n"},
        {QProcess::Crashed, "Process error: crash\n"},
        {QProcess::Timedout, "Process error: timeout\n"},
        {QProcess::ReadError, "Process error: read error\n"},
        {QProcess::WriteError, "Process error: write error\n"},
        {QProcess::UnknownError, "Process error: unknown error\n"},
    };
    for (const Case &c : cases) {
        jovString text;
        jovStringOutputStream s(&text, false);
        // Calling the handler directly covers errors that a missing program does not raise, and
        // shows that it needs no watched process.
        s.onProcessError(c.error);
        EXPECT_EQ(text, c.want);
    }
    jovString crashed;
    jovStringOutputStream crashStream(&crashed, false);
    // Without a process there is no output to read, but the exit line and the output heading are
    // still written.
    crashStream.onProcessFinished(9, QProcess::CrashExit); // no process watched
    EXPECT_EQ(crashed, "Process finished with exit code: 9 and exit status: crashed\nProcess output:\n");
}

} // namespace

#include "jovOutputStreamTest.moc"
