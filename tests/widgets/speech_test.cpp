// Speech: the speaking and active flags against what the engine reports, the
// property switch, pausing, voices, the one object, and one short text
// through the real engine.
#include "viewable_test_support.h"

#include "jovTools/ui/jovSpeech.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/values/jovProperty.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

using jovTools::jovSpeech;
using jovTools::jovSpeechEngine;
using jovTools::jovString;

namespace {

// Records what it is asked; reports the states the test makes it report.
// Like some real engines, it may report ready whenever it is stopped.
class TestEngine : public jovSpeechEngine
{
public:
    void say(const QString &text) override { calls.push_back("say " + text.toStdString()); }
    void stop() override
    {
        calls.push_back("stop");
        if (readyOnStop)
            report(Ready);
    }
    void pause() override { calls.push_back("pause"); }
    void resume() override { calls.push_back("resume"); }
    QStringList voiceNames() const override { return voices; }
    QString currentVoiceName() const override { return current < 0 ? QString() : voices.value(current); }
    void selectVoice(int index) override { current = index; }

    void report(State state) { Q_EMIT stateChanged(state); }
    std::vector<std::string> take()
    {
        std::vector<std::string> taken;
        taken.swap(calls);
        return taken;
    }

    std::vector<std::string> calls;
    QStringList voices;
    int current = -1;
    bool readyOnStop = false;
};

using Calls = std::vector<std::string>;

class SpeechTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        jovSpeech::release();
        jovSpeech::setEngineMaker([this] {
            engine = new TestEngine();
            engine->readyOnStop = readyOnStop;
            engine->voices = voices;
            ++made;
            return engine;
        });
    }
    void TearDown() override
    {
        jovSpeech::release();
        jovSpeech::setEngineMaker(nullptr);
        jovTools::jovDataHolder::clearDataHolderGroup("properties");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Speech on through one of its two properties.
    void enable(const char *property = "speech.enabled") { jovTools::jovProperty::setPropertyValue(property, "true"); }

    TestEngine *engine = nullptr;
    bool readyOnStop = false;
    QStringList voices;
    int made = 0;
};

TEST_F(SpeechTest, SpeechIsOnlyOnWithOneOfItsProperties)
{
    struct Case
    {
        const char *speech;
        const char *accessible;
        bool on;
    };
    const Case cases[] = {
        {nullptr, nullptr, false}, {"false", "false", false}, {"true", nullptr, true},
        {nullptr, "yes", true},     {"no", "True", true},       {"", "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.speech ? c.speech : "-") + " " + (c.accessible ? c.accessible : "-"));
        jovTools::jovDataHolder::clearDataHolderGroup("properties");
        if (c.speech)
            jovTools::jovProperty::setPropertyValue("speech.enabled", c.speech);
        if (c.accessible)
            jovTools::jovProperty::setPropertyValue("accessible.enabled", c.accessible);
        jovSpeech *speech = jovSpeech::init();
        engine->take();
        speech->speakText("Hello");
        EXPECT_EQ(speech->isSpeaking(), c.on);
        // Off, not even the text is remembered.
        EXPECT_EQ(speech->getText(), c.on ? "Hello" : "");
        // A new text stops the engine, which is stopped again before it speaks.
        EXPECT_EQ(engine->take(), c.on ? (Calls{"stop", "stop", "say Hello"}) : Calls{});
        jovSpeech::release();
    }
}

TEST_F(SpeechTest, PauseTogglesAndSpeaksTheTextAgainOnceItEnded)
{
    // With either kind of engine: one that reports ready only when speech
    // ends, and one that also reports it on every stop.
    for (bool reportsReadyOnStop : {false, true}) {
        SCOPED_TRACE(reportsReadyOnStop ? "ready on stop" : "ready at the end");
        readyOnStop = reportsReadyOnStop;
        enable();
        jovSpeech *speech = jovSpeech::init();

        // Nothing spoken yet: nothing to pause or repeat.
        speech->pauseSpeaking();
        EXPECT_TRUE(engine->take().empty());

        speech->speakText("Ponds hold duckweed.");
        EXPECT_TRUE(speech->isSpeaking());
        EXPECT_TRUE(speech->isActive());
        EXPECT_EQ(engine->take(), (Calls{"stop", "stop", "say Ponds hold duckweed."}));
        engine->report(jovSpeechEngine::Speaking);
        EXPECT_TRUE(speech->isSpeaking());

        speech->pauseSpeaking();
        EXPECT_FALSE(speech->isSpeaking());
        EXPECT_TRUE(speech->isActive());
        speech->pauseSpeaking();
        EXPECT_TRUE(speech->isSpeaking());
        EXPECT_EQ(engine->take(), (Calls{"pause", "resume"}));

        // The engine is done: the speech ends.
        engine->report(jovSpeechEngine::Ready);
        EXPECT_FALSE(speech->isSpeaking());
        EXPECT_FALSE(speech->isActive());
        EXPECT_EQ(engine->take(), Calls{"stop"});
        // An error leaves the flags as they are.
        engine->report(jovSpeechEngine::Error);
        EXPECT_FALSE(speech->isActive());

        // Pausing now says the same text again from its start.
        speech->pauseSpeaking();
        EXPECT_TRUE(speech->isSpeaking());
        EXPECT_EQ(engine->take(), (Calls{"stop", "say Ponds hold duckweed."}));

        speech->stopSpeaking();
        EXPECT_FALSE(speech->isSpeaking());
        EXPECT_FALSE(speech->isActive());
        EXPECT_EQ(engine->take(), Calls{"stop"});
        jovSpeech::release();
    }
}

TEST_F(SpeechTest, ANewTextStopsTheSpeechAndTheSameTextRestarts)
{
    enable("accessible.enabled");
    jovSpeech *speech = jovSpeech::init();
    speech->speakText("one");
    engine->take();

    // The text being spoken starts again from the beginning.
    speech->speakText("one");
    EXPECT_EQ(engine->take(), (Calls{"stop", "say one"}));
    EXPECT_TRUE(speech->isSpeaking());

    // The same text remembered changes nothing; another stops the speech.
    speech->setText("one");
    EXPECT_TRUE(engine->take().empty());
    EXPECT_TRUE(speech->isSpeaking());
    speech->setText("two");
    EXPECT_EQ(engine->take(), Calls{"stop"});
    EXPECT_FALSE(speech->isSpeaking());
    EXPECT_FALSE(speech->isActive());
    EXPECT_EQ(speech->getText(), "two");
    speech->pauseSpeaking();
    EXPECT_EQ(engine->take(), (Calls{"stop", "say two"}));

    // A paused text stays paused until a new text replaces it.
    speech->pauseSpeaking();
    speech->speakText("three");
    EXPECT_EQ(engine->take(), (Calls{"pause", "stop", "stop", "say three"}));
    EXPECT_TRUE(speech->isSpeaking());
}

TEST_F(SpeechTest, VoicesAreChosenByExactNameOrDefault)
{
    voices = QStringList{"Alice", "bob", "Carol"};
    jovSpeech *speech = jovSpeech::init();
    EXPECT_EQ(speech->availableVoices(), (std::vector<jovString>{"Alice", "bob", "Carol"}));

    struct Case
    {
        const char *name;
        bool accepted;
        const char *current;
    };
    const Case cases[] = {
        {"Carol", true, "Carol"}, {"DEFAULT", true, "Alice"}, {"bob", true, "bob"},
        {"Bob", false, "bob"},    {"", true, "Alice"},        {"Dave", false, "Alice"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(speech->setVoice(c.name), c.accepted);
        EXPECT_EQ(speech->currentVoice(), c.current);
    }

    jovSpeech::release();
    voices.clear();
    EXPECT_FALSE(jovSpeech::init()->setVoice("default"));
}

TEST_F(SpeechTest, OneObjectMadeOnFirstUseAndReleasedAtQuit)
{
    jovSpeech::release();
    EXPECT_EQ(jovSpeech::instance(), nullptr);
    EXPECT_EQ(made, 0);

    jovSpeech *first = jovSpeech::init();
    EXPECT_EQ(jovSpeech::init(), first);
    EXPECT_EQ(made, 1);
    QPointer<jovSpeechEngine> firstEngine = engine;

    jovSpeech::release();
    EXPECT_EQ(jovSpeech::instance(), nullptr);
    // The engine goes with the next turn of the event loop.
    ASSERT_FALSE(firstEngine.isNull());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(firstEngine.isNull());

    jovSpeech *second = jovSpeech::init();
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(jovSpeech::instance(), second);
    EXPECT_EQ(made, 2);
}

// The warnings and errors passed on to the message handler that was in place
// when the recorder was made; while it lives, they are recorded instead.
std::vector<std::string> &recordedMessages()
{
    static std::vector<std::string> messages;
    return messages;
}

void recordMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    static std::mutex lock;
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    const std::lock_guard<std::mutex> guard(lock);
    recordedMessages().push_back(std::string(context.category ? context.category : "") + ": "
                                 + message.toStdString());
}

TEST_F(SpeechTest, TheProgramsEngineReportsTheEndOfAShortText)
{
    // The platform's default engine, or none: either way the speech ends.
    // A failure of the engine or of its sound output (no audio device) is
    // said once, however many texts are spoken.
    recordedMessages().clear();
    const QtMessageHandler before = qInstallMessageHandler(&recordMessage);
    jovSpeech::setEngineMaker(nullptr);
    enable();
    jovSpeech *speech = jovSpeech::init();
    for (const char *text : {"Hi.", "Ponds hold duckweed.", "Bye."}) {
        SCOPED_TRACE(text);
        speech->speakText(text);
        EXPECT_TRUE(speech->isActive());
        QDeadlineTimer deadline(20000);
        while (speech->isActive() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_FALSE(speech->isActive());
        EXPECT_FALSE(speech->isSpeaking());
    }
    jovSpeech::release();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    qInstallMessageHandler(before);
    std::map<std::string, int> said;
    for (const std::string &message : recordedMessages())
        ++said[message];
    for (const auto &message : said)
        EXPECT_EQ(message.second, 1) << message.first;
}

} // namespace
