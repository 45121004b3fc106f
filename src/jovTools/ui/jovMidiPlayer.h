#pragma once
// MIDI tones: graphs can be heard, a data series turned into a tone whose
// pitch follows the values. Channel messages go to a software synthesiser,
// in the order they are sent and at once; the only thing scheduled is the
// note-off that ends a note-on given a duration.
//
// The player is one process-wide object, made by the first message and
// released when the program quits; a message after the release makes a new
// one. It sends through a MIDI sink: the program's sink is a FluidSynth
// synthesiser with the General MIDI sound font, playing through the default
// audio driver; without it (or a sound font or an audio device) the sink
// says so once and stays silent.
// Main thread only: the note-off timers run on the main event loop.

#include "jovTools/events/Listener.h"
#include "jovTools/text/jovString.h"

#include <QObject>

#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace jovTools {

class jovMidiPlayer;
class jovTimer;

// A MIDI status byte without its channel.
enum jovMidiEventType
{
    kMidiNoteOff = 128,
    kMidiNoteOn = 144,
    kMidiProgramChange = 192,
    kMidiPitchBend = 224
};

// Where the player's messages go.
class jovMidiSink
{
public:
    virtual ~jovMidiSink();
    // One channel message (status with its channel, two data bytes), to take
    // effect at once.
    virtual void send(int status, int data1, int data2) = 0;
};

// One message; a timed note-on also ends its note by itself after the
// duration.
class jovMidiEvent : public QObject, public Listener
{
public:
    // channel counts from 1; a negative duration means none.
    jovMidiEvent(jovMidiPlayer *player, jovMidiEventType type, int data1, int data2, int duration, int channel);
    ~jovMidiEvent() override;

    // "timerexpired" from its timer: tells the player the note has run out.
    void listen(ListenerEvent event, void *source) override;

    // Starts the single-shot timer of the duration.
    void startTimer();

    jovMidiEventType getType() const { return mType; }
    int getChannel() const { return mChannel; }
    int getData1() const { return mData1; }
    int getData2() const { return mData2; }
    int getDuration() const { return mDuration; }

private:
    jovMidiPlayer *mPlayer;
    jovMidiEventType mType;
    int mChannel;
    int mData1;
    int mData2;
    int mDuration;
    std::unique_ptr<jovTimer> mTimer;
};

class jovMidiPlayer
{
public:
    virtual ~jovMidiPlayer();

    jovMidiPlayer(const jovMidiPlayer &) = delete;
    jovMidiPlayer &operator=(const jovMidiPlayer &) = delete;

    // Makes the player when there is none, then sends the message.
    static void performMidiEvent(jovMidiEventType type, int data1, int data2, int duration, int channel);
    // Sends status = type + channel - 1 with the data bytes at once. A note-on
    // with a duration of 0 or more waits for its note-off; every other event
    // is deleted once sent. An event on a channel outside 1..16 is dropped.
    static void performMidiEvent(jovMidiEvent *event);
    // Deletes the player: pending notes are forgotten without note-offs.
    static void releaseMidiPlayer();
    static jovMidiPlayer *getPlayer() { return sMidiPlayer; }

    // The 128 program names of the General MIDI sound set, in program order.
    static std::vector<jovString> initInstruments();
    static const std::vector<jovString> &instruments() { return sInstruments; }

    // Sends the note-off ending the note-on, forgets it and deletes it later.
    void onMidiEventFinished(jovMidiEvent *event);
    size_t pendingEventCount() const { return mPendingEvents.size(); }
    jovMidiSink *getSink() const { return mSink.get(); }

    // Makes the sink of a player made later; empty: the program's sink.
    using SinkMaker = std::function<std::unique_ptr<jovMidiSink>()>;
    static void setSinkMaker(SinkMaker maker);

private:
    jovMidiPlayer();
    void send(const jovMidiEvent &event, jovMidiEventType type);

    std::unique_ptr<jovMidiSink> mSink;
    // The timed note-ons whose duration has not yet run out, owned.
    std::set<jovMidiEvent *> mPendingEvents;

    static jovMidiPlayer *sMidiPlayer;
    static std::vector<jovString> sInstruments;
};

} // namespace jovTools
