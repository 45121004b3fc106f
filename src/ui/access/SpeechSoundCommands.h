#pragma once
// The interface actions that speak, play sounds, control a video view and
// drive the magnifier: "speaktext", "speakviewtext", "pausespeaking",
// "playsound", "videoplayback" and "toggleloupe".
//
// "speaktext" by "mode" (any case): "stop" stops speech; "pause" pauses or
// resumes; "testvoices" makes every voice of the engine say its name,
// " says " and "text" (else "I want a new drug."), waiting for each to end
// while serving events, the last voice staying selected; "setvoice" selects
// the first name of the comma-separated "voice" the speech service accepts
// (empty: the first voice). Any other mode speaks "text" when given, else the
// speakable text of "view"; no such view stops speech and reports 1.
// "speakviewtext" speaks the view's text, or for a page still loading once
// it is ready; 1 for an unknown view. "videoplayback" always reports 1: no
// view of this program is a video view. "toggleloupe" refreshes
// ("updateonly"), or opens ("on" true), closes ("on" false) or toggles the
// main window's magnifier, made on its first opening with "size" (default:
// half the window's height less one) and "mag" (default 2).
// Main thread only.

namespace vornik {

void registerSpeechSoundCommands();
void unregisterSpeechSoundCommands();

} // namespace vornik
