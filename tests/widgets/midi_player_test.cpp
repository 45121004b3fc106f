// MIDI tones: the messages the player sends (status with channel, data
// bytes, when), the note-offs of timed notes, the player's release, the
// instrument names, and the FluidSynth sink rendering a note.
#include "jovTools/ui/jovFluidSynthSink.h"
#include "jovTools/ui/jovMidiPlayer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <tuple>
#include <vector>

using jovTools::jovMidiPlayer;

namespace {

struct Sent
{
    int status;
    int data1;
    int data2;
    qint64 millis;
};

// Keeps every message with the time it arrived, in a log that outlives the
// sink; a sink that has gone marks the log closed.
struct SinkLog
{
    std::vector<Sent> sent;
    bool closed = false;
    int sinksMade = 0;
    int sentAfterClose = 0;
    QElapsedTimer clock;
};

class RecordingSink : public jovTools::jovMidiSink
{
public:
    explicit RecordingSink(SinkLog *log) : mLog(log) {}
    ~RecordingSink() override { mLog->closed = true; }
    void send(int status, int data1, int data2) override
    {
        if (mLog->closed)
            ++mLog->sentAfterClose;
        mLog->sent.push_back({status, data1, data2, mLog->clock.elapsed()});
    }

private:
    SinkLog *mLog;
};

std::vector<std::tuple<int, int, int>> messages(const SinkLog &log)
{
    std::vector<std::tuple<int, int, int>> out;
    for (const Sent &sent : log.sent)
        out.emplace_back(sent.status, sent.data1, sent.data2);
    return out;
}

bool pumpUntil(const std::function<bool()> &condition, int timeoutMs = 5000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return condition();
}

class MidiPlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        jovMidiPlayer::releaseMidiPlayer();
        log.clock.start();
        jovMidiPlayer::setSinkMaker([this] {
            ++log.sinksMade;
            log.closed = false;
            return std::make_unique<RecordingSink>(&log);
        });
    }
    void TearDown() override
    {
        jovMidiPlayer::releaseMidiPlayer();
        jovMidiPlayer::setSinkMaker(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    SinkLog log;
};

TEST_F(MidiPlayerTest, MessagesCarryTheirChannelInTheStatusByte)
{
    using jovTools::jovMidiEventType;
    struct Case
    {
        jovMidiEventType type;
        int data1;
        int data2;
        int channel;
        std::vector<std::tuple<int, int, int>> sent;
    };
    const Case cases[] = {
        {jovTools::kMidiProgramChange, 19, 0, 10, {{0xC9, 19, 0}}},
        {jovTools::kMidiNoteOn, 60, 127, 1, {{0x90, 60, 127}}},
        {jovTools::kMidiNoteOff, 60, 127, 1, {{0x80, 60, 127}}},
        {jovTools::kMidiPitchBend, 0, 64, 2, {{0xE1, 0, 64}}},
        {jovTools::kMidiNoteOn, 64, 90, 16, {{0x9F, 64, 90}}},
        // No such channel: the status byte would name another kind of message.
        {jovTools::kMidiNoteOn, 60, 100, 0, {}},
        {jovTools::kMidiProgramChange, 5, 0, 17, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " channel " + std::to_string(c.channel));
        log.sent.clear();
        // Without a duration nothing waits: a sustained note lasts until its note-off.
        jovMidiPlayer::performMidiEvent(c.type, c.data1, c.data2, -1, c.channel);
        EXPECT_EQ(messages(log), c.sent);
        EXPECT_EQ(jovMidiPlayer::getPlayer()->pendingEventCount(), 0u);
    }
    // One player for all of them.
    EXPECT_EQ(log.sinksMade, 1);
}

TEST_F(MidiPlayerTest, TimedNotesEndThemselves)
{
    jovMidiPlayer::performMidiEvent(jovTools::kMidiNoteOn, 60, 100, 100, 1);
    jovMidiPlayer::performMidiEvent(jovTools::kMidiNoteOn, 72, 80, 0, 3);
    EXPECT_EQ(messages(log), (std::vector<std::tuple<int, int, int>>{{0x90, 60, 100}, {0x92, 72, 80}}));
    EXPECT_EQ(jovMidiPlayer::getPlayer()->pendingEventCount(), 2u);

    // A duration of 0 ends the note on the next turn of the event loop.
    QCoreApplication::processEvents();
    ASSERT_EQ(log.sent.size(), 3u);
    EXPECT_EQ(std::make_tuple(log.sent[2].status, log.sent[2].data1, log.sent[2].data2), std::make_tuple(0x82, 72, 80));
    EXPECT_EQ(jovMidiPlayer::getPlayer()->pendingEventCount(), 1u);

    // The other about 100 ms after its note-on, with the same note and velocity.
    ASSERT_TRUE(pumpUntil([this] { return log.sent.size() == 4; }));
    EXPECT_EQ(std::make_tuple(log.sent[3].status, log.sent[3].data1, log.sent[3].data2), std::make_tuple(0x80, 60, 100));
    EXPECT_GE(log.sent[3].millis - log.sent[0].millis, 90);
    EXPECT_EQ(jovMidiPlayer::getPlayer()->pendingEventCount(), 0u);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_EQ(log.sent.size(), 4u);
}

TEST_F(MidiPlayerTest, AReleasedPlayerForgetsItsWaitingNotes)
{
    jovMidiPlayer::performMidiEvent(jovTools::kMidiNoteOn, 60, 100, 30, 1);
    jovMidiPlayer::releaseMidiPlayer();
    EXPECT_EQ(jovMidiPlayer::getPlayer(), nullptr);
    EXPECT_TRUE(log.closed);
    jovMidiPlayer::releaseMidiPlayer();

    QElapsedTimer waited;
    waited.start();
    pumpUntil([&waited] { return waited.elapsed() > 100; });
    EXPECT_EQ(messages(log), (std::vector<std::tuple<int, int, int>>{{0x90, 60, 100}}));
    EXPECT_EQ(log.sentAfterClose, 0);

    // A message after the release makes a new player.
    jovMidiPlayer::performMidiEvent(jovTools::kMidiNoteOff, 60, 100, -1, 1);
    EXPECT_NE(jovMidiPlayer::getPlayer(), nullptr);
    EXPECT_EQ(log.sinksMade, 2);
    EXPECT_EQ(log.sent.size(), 2u);
    EXPECT_EQ(log.sentAfterClose, 0);
}

TEST_F(MidiPlayerTest, InstrumentsAreTheGeneralMidiPrograms)
{
    const std::vector<jovTools::jovString> names = jovMidiPlayer::initInstruments();
    ASSERT_EQ(names.size(), 128u);
    EXPECT_EQ(names[0], "Acoustic Grand Piano");
    EXPECT_EQ(names[40], "Violin");
    EXPECT_EQ(names[73], "Flute");
    EXPECT_EQ(names[127], "Gunshot");
    EXPECT_EQ(jovMidiPlayer::instruments(), names);
}

TEST_F(MidiPlayerTest, FluidSynthSinkRendersANoteOn)
{
    if (jovTools::jovFluidSynthSink::defaultSoundFont().IsEmpty())
        GTEST_SKIP() << "no General MIDI sound font installed";
    jovTools::jovFluidSynthSink sink(false);
    ASSERT_TRUE(sink.canSynthesise());
    EXPECT_FALSE(sink.isPlaying());

    auto loudest = [](const std::vector<int16_t> &samples) {
        int peak = 0;
        for (int16_t sample : samples)
            peak = std::max(peak, std::abs(static_cast<int>(sample)));
        return peak;
    };
    // Before a note only the dither of the 16-bit output.
    EXPECT_LT(loudest(sink.render(2205)), 10);
    sink.send(0xC0, 0, 0);
    sink.send(0x90, 60, 110);
    EXPECT_GT(loudest(sink.render(4410)), 100);
    // Out-of-range bytes are held to MIDI's; unknown kinds are ignored.
    sink.send(0xE0, 0, 255);
    sink.send(0xF0, 1, 2);

    jovTools::jovFluidSynthSink silent(false, "/nonexistent/font.sf2");
    EXPECT_FALSE(silent.canSynthesise());
    silent.send(0x90, 60, 110);
    EXPECT_LT(loudest(silent.render(441)), 10);
}

} // namespace
