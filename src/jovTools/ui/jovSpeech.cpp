/*
 * Reads texts aloud through one process-wide object and an engine it owns. A request runs from
 * speakText through setText to the engine's say, and the engine answers with stateChanged, which
 * ends in onStateChanged. The two flags, speaking and active, are set here rather than read from
 * the engine, so each method changes them in a fixed order around its engine call. The default
 * engine wraps QTextToSpeech and imitates a finished speech when no backend works, so callers need
 * no separate path for silence.
 */
#include "jovTools/ui/jovSpeech.h"

#include "jovTools/values/jovProgramKeys.h"

#include <QTextToSpeech>
#include <QTimer>
#include <QVoice>

#include <mutex>
#include <set>

namespace jovTools {

jovSpeech *jovSpeech::sSingleton = nullptr;

namespace {

// A static inside a function is made on the first call, so a maker can be set at any time without
// depending on the order in which global objects are built.
jovSpeech::EngineMaker &engineMaker()
{
    static jovSpeech::EngineMaker maker;
    return maker;
}

// Qt's speech engine, and the audio output it plays through, say a failure
// again for every text they are given (no audio device, an output that does
// not start): each such message passes once per start, its repeats do not.
// Other messages pass as before.
class SpeechFailuresOnce
{
public:
    static void install()
    {
        static std::once_flag installed;
        // The handler that was installed before is kept, because handle passes on to it everything
        // that is not a repeat.
        std::call_once(installed, [] { previous() = qInstallMessageHandler(&handle); });
    }

private:
    static QtMessageHandler &previous()
    {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        // A context may carry a null category; the empty text stands in for it, and then the start
        // of the message alone decides.
        const QByteArray category(context.category ? context.category : "");
        if (type != QtDebugMsg && type != QtInfoMsg
            && (category.startsWith("qt.speech") || message.startsWith(QLatin1String("using null output device")))) {
            // Qt calls a message handler on the thread that logs, so the set is guarded. The lock
            // ends with this block, before the next handler runs, so a handler that logs something
            // itself does not block here.
            static std::mutex lock;
            static std::set<QString> said;
            const std::lock_guard<std::mutex> guard(lock);
            // Category and message together form the key: the same text under two categories
            // passes once for each.
            if (!said.insert(QString::fromLatin1(category) + QLatin1Char(' ') + message).second)
                return;
        }
        if (QtMessageHandler next = previous())
            next(type, context, message);
    }
};

// Qt's default text-to-speech engine with its default settings. Without a
// working engine it says so once, stays silent and reports every text as
// finished at once.
class QtSpeechEngine : public jovSpeechEngine
{
public:
    QtSpeechEngine()
    {
        // The filter goes in before the engine is made, so that failures reported during its
        // construction are already counted.
        SpeechFailuresOnce::install();
        mSpeech = new QTextToSpeech(this);
        // Read once, here: an engine that starts with a backend error stays silent for its whole
        // life, and a later change of state does not alter that.
        mUsable = mSpeech->state() != QTextToSpeech::BackendError;
        static bool told = false;
        if (!mUsable && !told) {
            told = true;
            qWarning("No text-to-speech engine: texts are not read aloud.");
        }
        QObject::connect(mSpeech, &QTextToSpeech::stateChanged, this,
                         [this](QTextToSpeech::State state) { Q_EMIT stateChanged(static_cast<int>(state)); });
    }

    void say(const QString &text) override
    {
        // Without a backend, Ready is sent from the event loop and not from inside say, so the
        // caller sees the speech begin and then end. The timer is bound to this object and sends
        // nothing once the engine is gone.
        if (mUsable)
            mSpeech->say(text);
        else
            QTimer::singleShot(0, this, [this] { Q_EMIT stateChanged(Ready); });
    }
    void stop() override
    {
        if (mUsable)
            mSpeech->stop();
    }
    void pause() override
    {
        if (mUsable)
            mSpeech->pause();
    }
    void resume() override
    {
        if (mUsable)
            mSpeech->resume();
    }
    QStringList voiceNames() const override
    {
        QStringList names;
        for (const QVoice &voice : mSpeech->availableVoices())
            names << voice.name();
        return names;
    }
    QString currentVoiceName() const override { return mSpeech->voice().name(); }
    void selectVoice(int index) override
    {
        const QVector<QVoice> voices = mSpeech->availableVoices();
        if (index >= 0 && index < voices.size())
            mSpeech->setVoice(voices.at(index));
    }

private:
    QTextToSpeech *mSpeech = nullptr;
    bool mUsable = false;
};

} // namespace

jovSpeechEngine::~jovSpeechEngine() = default;

// A maker that is unset or returns null leads to Qt's engine, so mEngine is set for the object's
// whole life and the other methods use it unchecked. The engine gets no parent; the destructor
// disposes of it.
jovSpeech::jovSpeech() : QObject(nullptr)
{
    const EngineMaker &maker = engineMaker();
    mEngine = maker ? maker() : nullptr;
    if (!mEngine)
        mEngine = new QtSpeechEngine();
    connect(mEngine, &jovSpeechEngine::stateChanged, this, &jovSpeech::onStateChanged);
}

jovSpeech::~jovSpeech()
{
    // Signals are cut first, since the engine lives on until the event loop deletes it and could
    // still report a state. Deleting later also allows a release from within one of the engine's
    // own signals.
    disconnect(mEngine, nullptr, this, nullptr);
    mEngine->deleteLater();
    mEngine = nullptr;
}

jovSpeech *jovSpeech::init()
{
    if (!sSingleton)
        sSingleton = new jovSpeech();
    return sSingleton;
}

void jovSpeech::release()
{
    // The pointer is cleared before the delete, so instance() gives null while the object is being
    // taken down.
    jovSpeech *speech = sSingleton;
    sSingleton = nullptr;
    delete speech;
}

void jovSpeech::setEngineMaker(EngineMaker maker)
{
    engineMaker() = std::move(maker);
}

bool jovSpeech::speechEnabled()
{
    return jovTools::programkeys::flag("accessible.enabled")
           || jovTools::programkeys::flag("speech.enabled");
}

jovString jovSpeech::currentVoice() const
{
    return jovString(mEngine->currentVoiceName());
}

std::vector<jovString> jovSpeech::availableVoices() const
{
    std::vector<jovString> voices;
    for (const QString &name : mEngine->voiceNames())
        voices.emplace_back(name);
    return voices;
}

bool jovSpeech::setVoice(const jovString &name)
{
    const QStringList voices = mEngine->voiceNames();
    // With no voices at all, the default request falls through to the search, finds nothing and
    // returns false.
    if (name.IsEmpty() || name.ToLower() == "default") {
        if (!voices.isEmpty()) {
            mEngine->selectVoice(0);
            return true;
        }
    }
    const int index = voices.indexOf(name.toQString());
    if (index < 0)
        return false;
    mEngine->selectVoice(index);
    return true;
}

void jovSpeech::setText(const jovString &text)
{
    if (text == mText)
        return;
    // The flags are cleared before the stop: an engine that reports Ready from inside stop then
    // finds no speech going on, and onStateChanged does not stop it a second time.
    mSpeaking = false;
    mActive = false;
    mEngine->stop();
    mText = text;
}

void jovSpeech::speakText(const jovString &text)
{
    if (!speechEnabled())
        return;
    setText(text);
    // setText returns early for the remembered text, so this stop is what makes a repeated request
    // start again from the beginning.
    mEngine->stop();
    // Marked before the engine starts, so that an engine that finishes at
    // once (or fails) leaves the flags cleared.
    mSpeaking = true;
    mActive = true;
    mEngine->say(text.toQString());
}

void jovSpeech::stopSpeaking()
{
    mSpeaking = false;
    mActive = false;
    mEngine->stop();
}

void jovSpeech::pauseSpeaking()
{
    // Active stays set through a pause, which is how the second branch tells a paused speech from
    // a finished one. Three calls during one speech pause it, resume it and pause it again; after
    // its end, a call says the text anew.
    if (mSpeaking) {
        mEngine->pause();
        mSpeaking = false;
    } else if (mActive) {
        mEngine->resume();
        mSpeaking = true;
    } else if (!mText.IsEmpty()) {
        speakText(mText);
    }
}

void jovSpeech::onStateChanged(int state)
{
    if (state != jovSpeechEngine::Ready)
        return;
    // Stopping an engine may report ready again at once: only a speech that
    // was going on is stopped.
    const bool wasGoingOn = mSpeaking || mActive;
    // Cleared before the stop below, so a Ready sent from inside it comes back here, finds both
    // flags false and goes no deeper.
    mSpeaking = false;
    mActive = false;
    if (wasGoingOn)
        mEngine->stop();
}

} // namespace jovTools
