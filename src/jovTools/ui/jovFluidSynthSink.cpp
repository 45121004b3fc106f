/*
 * Turns MIDI channel messages into sound through FluidSynth. The constructor builds settings,
 * synthesiser, sound font and, on request, an audio driver, and stops at the first step that
 * fails; what is then left null or negative keeps send() from acting and makes render() return
 * silence. Both work on the same synthesiser, so notes sent before a render are heard in its
 * samples. The handles are held as void pointers and cast back here, so the class declaration
 * needs no FluidSynth types.
 */
#include "jovTools/ui/jovFluidSynthSink.h"

#include <QFileInfo>

#include <fluidsynth.h>

#include <algorithm>

namespace jovTools {

namespace {

fluid_settings_t *settingsOf(void *settings)
{
    return static_cast<fluid_settings_t *>(settings);
}

fluid_synth_t *synthOf(void *synth)
{
    return static_cast<fluid_synth_t *>(synth);
}

void quietLog(int, const char *, void *) {}

// FluidSynth's own messages are not shown; the sink says what matters once.
void silenceFluidSynthLog()
{
    // As a static initialiser the loop runs once for the process, however many sinks are built.
    static const bool done = [] {
        for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
            fluid_set_log_function(level, &quietLog, nullptr);
        return true;
    }();
    (void)done;
}

void tellOnce(const char *message)
{
    // One flag serves all messages: after one failure has been told, a different one stays untold
    // too.
    static bool told = false;
    if (!told) {
        told = true;
        qWarning("%s", message);
    }
}

int dataByte(int value)
{
    return std::clamp(value, 0, 127);
}

} // namespace

jovString jovFluidSynthSink::defaultSoundFont()
{
    static const char *const candidates[] = {
        "/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf3/default-GM.sf3",
        "/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2",
    };
    for (const char *path : candidates) {
        if (QFileInfo(QString::fromUtf8(path)).isFile())
            return jovString(path);
    }
    return jovString();
}

jovFluidSynthSink::jovFluidSynthSink(bool withAudioDriver, const jovString &soundFont)
{
    silenceFluidSynthLog();
    mSettings = new_fluid_settings();
    if (mSettings)
        mSynth = new_fluid_synth(settingsOf(mSettings));
    // Failed settings end here as well, since mSynth is then still null.
    if (!mSynth) {
        tellOnce("No MIDI synthesiser: tones are not played.");
        return;
    }
    const jovString font = soundFont.IsEmpty() ? defaultSoundFont() : soundFont;
    if (!font.IsEmpty())
        mSoundFontId = fluid_synth_sfload(synthOf(mSynth), font.toCString(), 1);
    // The id starts at -1, so having no font file and failing to load one are handled alike.
    if (mSoundFontId < 0) {
        tellOnce("No General MIDI sound font: tones are not played.");
        return;
    }
    if (withAudioDriver) {
        mDriver = new_fluid_audio_driver(settingsOf(mSettings), synthOf(mSynth));
        if (!mDriver)
            tellOnce("No audio output for MIDI tones: tones are not played.");
    }
}

jovFluidSynthSink::~jovFluidSynthSink()
{
    // The driver goes first because it pulls sound from the synthesiser; the settings outlive
    // both.
    if (mDriver)
        delete_fluid_audio_driver(static_cast<fluid_audio_driver_t *>(mDriver));
    if (mSynth)
        delete_fluid_synth(synthOf(mSynth));
    if (mSettings)
        delete_fluid_settings(settingsOf(mSettings));
}

void jovFluidSynthSink::send(int status, int data1, int data2)
{
    if (!canSynthesise())
        return;
    fluid_synth_t *synth = synthOf(mSynth);
    const int channel = status & 0x0F;
    switch (status & 0xF0) {
    case kMidiNoteOff:
        fluid_synth_noteoff(synth, channel, dataByte(data1));
        break;
    case kMidiNoteOn:
        // A note-on at velocity 0 ends the note, as in MIDI.
        if (dataByte(data2) == 0)
            fluid_synth_noteoff(synth, channel, dataByte(data1));
        else
            fluid_synth_noteon(synth, channel, dataByte(data1), dataByte(data2));
        break;
    case kMidiProgramChange:
        fluid_synth_program_change(synth, channel, dataByte(data1));
        break;
    case kMidiPitchBend:
        // Two 7-bit halves make a 14-bit value, low half first: 0 and 64 give 64 * 128 = 8192, the
        // centre, meaning no bend.
        fluid_synth_pitch_bend(synth, channel, (dataByte(data2) << 7) | dataByte(data1));
        break;
    default:
        break;
    }
}

std::vector<int16_t> jovFluidSynthSink::render(int frames)
{
    // Two samples per frame, zeroed, so without a synthesiser the result is silence of the right
    // length; a negative count gives an empty vector.
    std::vector<int16_t> samples(static_cast<size_t>(std::max(frames, 0)) * 2, 0);
    // Left and right share the buffer at offsets 0 and 1 with a step of 2: frame 3 fills samples 6
    // and 7.
    if (canSynthesise() && frames > 0)
        fluid_synth_write_s16(synthOf(mSynth), frames, samples.data(), 0, 2, samples.data(), 1, 2);
    return samples;
}

} // namespace jovTools
