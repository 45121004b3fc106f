#pragma once
// The program's MIDI sink: a FluidSynth synthesiser with a General MIDI
// sound font (the system's default one unless another file is named). With
// an audio driver it plays through the system's default audio output;
// without one it only renders on request. When FluidSynth, the sound font
// or the audio device is missing it says so once and stays silent.

#include "jovTools/ui/jovMidiPlayer.h"

#include <cstdint>
#include <vector>

namespace jovTools {

class jovFluidSynthSink : public jovMidiSink
{
public:
    // The sound font the sink loads when none is named: the first General
    // MIDI sound font of the system found; empty when there is none.
    static jovString defaultSoundFont();

    explicit jovFluidSynthSink(bool withAudioDriver, const jovString &soundFont = jovString());
    ~jovFluidSynthSink() override;

    jovFluidSynthSink(const jovFluidSynthSink &) = delete;
    jovFluidSynthSink &operator=(const jovFluidSynthSink &) = delete;

    // Note off and on, program change and pitch bend; other kinds of message
    // are ignored, and data bytes are held to 0..127.
    void send(int status, int data1, int data2) override;

    // A synthesiser with a sound font exists.
    bool canSynthesise() const { return mSynth && mSoundFontId >= 0; }
    // It also plays through an audio driver.
    bool isPlaying() const { return mDriver != nullptr; }
    // Renders the frames (stereo, interleaved) without an audio driver.
    std::vector<int16_t> render(int frames);

private:
    void *mSettings = nullptr;
    void *mSynth = nullptr;
    void *mDriver = nullptr;
    int mSoundFontId = -1;
};

} // namespace jovTools
