/*
 * Sends MIDI channel messages to a sink and ends timed notes later. performMidiEvent makes the
 * shared player when there is none, sends the message, and then either keeps the event as pending
 * or deletes it. When a pending event's timer expires, listen calls onMidiEventFinished, which
 * sends the note-off and discards the event. Releasing the player deletes the pending events and
 * their timers.
 */
#include "jovTools/ui/jovMidiPlayer.h"

#include "jovTools/events/jovTimer.h"
#include "jovTools/ui/jovFluidSynthSink.h"

namespace jovTools {

jovMidiPlayer *jovMidiPlayer::sMidiPlayer = nullptr;
std::vector<jovString> jovMidiPlayer::sInstruments;

namespace {

jovMidiPlayer::SinkMaker &sinkMaker()
{
    static jovMidiPlayer::SinkMaker maker;
    return maker;
}

const char *const kTimerExpired = "timerexpired";

// The program names of the General MIDI Level 1 sound set, program 0 first.
const char *const kGeneralMidiPrograms[128] = {
    "Acoustic Grand Piano", "Bright Acoustic Piano", "Electric Grand Piano", "Honky-tonk Piano",
    "Electric Piano 1", "Electric Piano 2", "Harpsichord", "Clavi",
    "Celesta", "Glockenspiel", "Music Box", "Vibraphone",
    "Marimba", "Xylophone", "Tubular Bells", "Dulcimer",
    "Drawbar Organ", "Percussive Organ", "Rock Organ", "Church Organ",
    "Reed Organ", "Accordion", "Harmonica", "Tango Accordion",
    "Acoustic Guitar (nylon)", "Acoustic Guitar (steel)", "Electric Guitar (jazz)", "Electric Guitar (clean)",
    "Electric Guitar (muted)", "Overdriven Guitar", "Distortion Guitar", "Guitar harmonics",
    "Acoustic Bass", "Electric Bass (finger)", "Electric Bass (pick)", "Fretless Bass",
    "Slap Bass 1", "Slap Bass 2", "Synth Bass 1", "Synth Bass 2",
    "Violin", "Viola", "Cello", "Contrabass",
    "Tremolo Strings", "Pizzicato Strings", "Orchestral Harp", "Timpani",
    "String Ensemble 1", "String Ensemble 2", "SynthStrings 1", "SynthStrings 2",
    "Choir Aahs", "Voice Oohs", "Synth Voice", "Orchestra Hit",
    "Trumpet", "Trombone", "Tuba", "Muted Trumpet",
    "French Horn", "Brass Section", "SynthBrass 1", "SynthBrass 2",
    "Soprano Sax", "Alto Sax", "Tenor Sax", "Baritone Sax",
    "Oboe", "English Horn", "Bassoon", "Clarinet",
    "Piccolo", "Flute", "Recorder", "Pan Flute",
    "Blown Bottle", "Shakuhachi", "Whistle", "Ocarina",
    "Lead 1 (square)", "Lead 2 (sawtooth)", "Lead 3 (calliope)", "Lead 4 (chiff)",
    "Lead 5 (charang)", "Lead 6 (voice)", "Lead 7 (fifths)", "Lead 8 (bass + lead)",
    "Pad 1 (new age)", "Pad 2 (warm)", "Pad 3 (polysynth)", "Pad 4 (choir)",
    "Pad 5 (bowed)", "Pad 6 (metallic)", "Pad 7 (halo)", "Pad 8 (sweep)",
    "FX 1 (rain)", "FX 2 (soundtrack)", "FX 3 (crystal)", "FX 4 (atmosphere)",
    "FX 5 (brightness)", "FX 6 (goblins)", "FX 7 (echoes)", "FX 8 (sci-fi)",
    "Sitar", "Banjo", "Shamisen", "Koto",
    "Kalimba", "Bag pipe", "Fiddle", "Shanai",
    "Tinkle Bell", "Agogo", "Steel Drums", "Woodblock",
    "Taiko Drum", "Melodic Tom", "Synth Drum", "Reverse Cymbal",
    "Guitar Fret Noise", "Breath Noise", "Seashore", "Bird Tweet",
    "Telephone Ring", "Helicopter", "Applause", "Gunshot",
};

} // namespace

jovMidiSink::~jovMidiSink() = default;

// ---------------------------------------------------------------------------
// one message

jovMidiEvent::jovMidiEvent(jovMidiPlayer *player, jovMidiEventType type, int data1, int data2, int duration,
                           int channel)
    : QObject(nullptr), Listener(nullptr), mPlayer(player), mType(type), mChannel(channel), mData1(data1),
      mData2(data2), mDuration(duration), mTimer(std::make_unique<jovTimer>(this, kTimerExpired))
{
}

// Defaulted here because the header only declares jovTimer, and destroying the unique_ptr needs
// the complete type.
jovMidiEvent::~jovMidiEvent() = default;

// The source is a bare void pointer, so the timer's broadcaster is cast to its Broadcaster base
// first; with another base the address compared could differ.
void jovMidiEvent::listen(ListenerEvent event, void *source)
{
    if (!mTimer || source != static_cast<Broadcaster *>(&mTimer->eventBroadcaster) || !event.isEvent(kTimerExpired))
        return;
    if (mPlayer)
        mPlayer->onMidiEventFinished(this);
}

void jovMidiEvent::startTimer()
{
    mTimer->start(mDuration, true);
}

// ---------------------------------------------------------------------------
// the player

jovMidiPlayer::jovMidiPlayer()
{
    initInstruments();
    const SinkMaker &maker = sinkMaker();
    if (maker)
        mSink = maker();
    // Covers both a missing maker and one that returned null, so mSink is set by the time send
    // uses it unchecked.
    if (!mSink)
        mSink = std::make_unique<jovFluidSynthSink>(true);
}

jovMidiPlayer::~jovMidiPlayer()
{
    // Their timers go with them: no note-off is sent.
    for (jovMidiEvent *event : mPendingEvents)
        delete event;
    mPendingEvents.clear();
}

void jovMidiPlayer::performMidiEvent(jovMidiEventType type, int data1, int data2, int duration, int channel)
{
    // The player must exist before the event is built, because the event stores the pointer to it.
    if (!sMidiPlayer)
        sMidiPlayer = new jovMidiPlayer();
    performMidiEvent(new jovMidiEvent(sMidiPlayer, type, data1, data2, duration, channel));
}

// Takes ownership of the event. The caller must not touch it afterwards, since any event that does
// not wait for a note-off is deleted before this returns.
void jovMidiPlayer::performMidiEvent(jovMidiEvent *event)
{
    if (!event)
        return;
    if (!sMidiPlayer)
        sMidiPlayer = new jovMidiPlayer();
    // Channels 1 to 16 exist; another would turn the status byte into a
    // message of a different kind.
    const bool channelExists = event->getChannel() >= 1 && event->getChannel() <= 16;
    if (channelExists)
        sMidiPlayer->send(*event, event->getType());
    if (channelExists && event->getType() == kMidiNoteOn && event->getDuration() >= 0) {
        // Entered in the set before the timer starts, because onMidiEventFinished ignores an event
        // it cannot find there.
        sMidiPlayer->mPendingEvents.insert(event);
        event->startTimer();
    } else {
        delete event;
    }
}

void jovMidiPlayer::releaseMidiPlayer()
{
    jovMidiPlayer *player = sMidiPlayer;
    // Cleared before the delete, so the static never points at a player that is being destroyed.
    sMidiPlayer = nullptr;
    delete player;
}

std::vector<jovString> jovMidiPlayer::initInstruments()
{
    // assign replaces the old contents, so making another player does not add the names twice.
    sInstruments.assign(std::begin(kGeneralMidiPrograms), std::end(kGeneralMidiPrograms));
    return sInstruments;
}

void jovMidiPlayer::onMidiEventFinished(jovMidiEvent *event)
{
    // Only a pending event gets a note-off, so a second report for the same note does nothing.
    auto it = mPendingEvents.find(event);
    if (it == mPendingEvents.end())
        return;
    send(*event, kMidiNoteOff);
    // Erased from the set before the deletion is queued; otherwise the player's destructor could
    // delete the same event again.
    mPendingEvents.erase(it);
    // This call comes from the event's own timer, so deleting the event now would destroy the
    // timer while it is still notifying.
    event->deleteLater();
}

void jovMidiPlayer::send(const jovMidiEvent &event, jovMidiEventType type)
{
    // Channels count from 1 but the status byte counts from 0: a note-on (144) on channel 3 is
    // sent as 146, and its note-off (128) as 130, with the same data bytes.
    mSink->send(type + event.getChannel() - 1, event.getData1(), event.getData2());
}

void jovMidiPlayer::setSinkMaker(SinkMaker maker)
{
    // A player that already exists keeps its sink; the new maker is used when the next player is
    // made.
    sinkMaker() = std::move(maker);
}

} // namespace jovTools
