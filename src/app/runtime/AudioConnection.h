#pragma once
// Connects sounds, speech and MIDI tones to the runtime. Called once from main.

namespace vornik {

// The application object makes, plays through and deletes its sound manager
// (the toolkit's); each lab load with a window and a sound manager empties
// the manager's folders and unprotected sounds, adds the shared, module and
// experiment sound folders and reads the "LabSounds" of every interface
// description root; viewables speak through the speech object, which is
// released when the application quits.
void installSoundAndSpeech();

// The MIDI player is released when the application quits.
void installMidiPlayer();

} // namespace vornik
