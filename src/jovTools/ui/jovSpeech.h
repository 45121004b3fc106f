#pragma once
// Reading texts aloud. One process-wide object, made on first use, speaks
// through a text-to-speech engine (the program's is Qt's default engine with
// its default rate, pitch, volume and language; only the voice is chosen).
// Speech is off unless the property "accessible.enabled" or
// "speech.enabled" is true; then every request to speak is ignored.
//
// The object follows the engine: speaking is set while speech sounds; active
// from the start of speech until it ends or is stopped, so active and not
// speaking means paused. When the engine reports that it is ready again the
// speech has ended.
// Main thread only.

#include "jovTools/text/jovString.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <vector>

namespace jovTools {

// What speaks. States follow the numbering of Qt's text-to-speech engine.
class jovSpeechEngine : public QObject
{
    Q_OBJECT
public:
    enum State
    {
        Ready = 0, // speech finished or never started
        Speaking = 1,
        Paused = 2,
        Error = 3
    };

    ~jovSpeechEngine() override;

    virtual void say(const QString &text) = 0;
    virtual void stop() = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    // The voices' names in the engine's order.
    virtual QStringList voiceNames() const = 0;
    virtual QString currentVoiceName() const = 0;
    // Selects the voice at the index of voiceNames().
    virtual void selectVoice(int index) = 0;

Q_SIGNALS:
    void stateChanged(int state);
};

class jovSpeech : public QObject
{
    Q_OBJECT
public:
    // The one object, made on the first call.
    static jovSpeech *init();
    // Deletes the object when there is one; the engine goes later.
    static void release();
    // The object when it exists; null otherwise.
    static jovSpeech *instance() { return sSingleton; }

    // Makes the engine of an object made later; empty: the program's engine.
    using EngineMaker = std::function<jovSpeechEngine *()>;
    static void setEngineMaker(EngineMaker maker);

    jovString currentVoice() const;
    std::vector<jovString> availableVoices() const;
    // An empty name or "default" (any case) selects the first voice; any
    // other selects the voice of exactly that name. False when none matches
    // (the voice stays).
    bool setVoice(const jovString &name);

    // A text other than the remembered one stops the speech and becomes the
    // remembered text; the same text changes nothing.
    void setText(const jovString &text);
    // With speech on: remembers the text and says it from its start.
    void speakText(const jovString &text);
    void stopSpeaking();
    // Pauses while speaking, resumes while paused, otherwise says the
    // remembered text again.
    void pauseSpeaking();
    bool isSpeaking() const { return mSpeaking; }
    bool isActive() const { return mActive; }
    const jovString &getText() const { return mText; }
    jovSpeechEngine *getEngine() const { return mEngine; }

    // Whether speech is on ("accessible.enabled" or "speech.enabled").
    static bool speechEnabled();

public Q_SLOTS:
    // Ready ends the speech; other states change nothing.
    void onStateChanged(int state);

private:
    jovSpeech();
    ~jovSpeech() override;

    jovString mText;
    bool mSpeaking = false;
    bool mActive = false;
    jovSpeechEngine *mEngine = nullptr;

    static jovSpeech *sSingleton;
};

} // namespace jovTools
