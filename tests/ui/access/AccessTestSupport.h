#pragma once
// Shared by the tests of the keyboard and ear aids: a speech engine that
// records what it is asked to say and ends each text at once, action rows
// that record what was performed, and the action manager for a scope.

#include "../LabWindowTestSupport.h"

#include "action/Action.h"
#include "action/ActionManager.h"
#include "action/Commands.h"
#include "jovTools/base/jovGlobals.h"
#include "jovTools/ui/jovSpeech.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/values/jovProperty.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace accesstest {

using labwindowtest::str;
using jovTools::jovString;

// Records the texts said; each one ends (state ready) when the event loop
// next runs, as a fast engine would.
class RecordingEngine : public jovTools::jovSpeechEngine
{
public:
    void say(const QString &text) override
    {
        said.push_back(text.toStdString());
        QTimer::singleShot(0, this, [this] { Q_EMIT stateChanged(Ready); });
    }
    void stop() override { ++stops; }
    void pause() override {}
    void resume() override {}
    QStringList voiceNames() const override { return voices; }
    QString currentVoiceName() const override { return voices.value(current); }
    void selectVoice(int index) override { current = index; }

    std::vector<std::string> said;
    int stops = 0;
    QStringList voices;
    int current = -1;
};

// The speech service on a recording engine, with speech switched on, for a
// scope; `engine` is the engine of the service made first in the scope.
class SpeechScope
{
public:
    explicit SpeechScope(QStringList voiceNames = QStringList())
    {
        jovTools::jovSpeech::release();
        jovTools::jovSpeech::setEngineMaker([this, voiceNames] {
            engine = new RecordingEngine();
            engine->voices = voiceNames;
            return static_cast<jovTools::jovSpeechEngine *>(engine);
        });
        jovTools::jovProperty::setPropertyValue("speech.enabled", "true");
        jovTools::jovSpeech::init();
    }
    ~SpeechScope()
    {
        jovTools::jovSpeech::release();
        jovTools::jovSpeech::setEngineMaker(nullptr);
        jovTools::jovProperty::setPropertyValue("speech.enabled", "false");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    SpeechScope(const SpeechScope &) = delete;
    SpeechScope &operator=(const SpeechScope &) = delete;

    std::vector<std::string> take()
    {
        std::vector<std::string> taken;
        taken.swap(engine->said);
        return taken;
    }

    RecordingEngine *engine = nullptr;
};

// The action manager (with the interface performer) for a scope; the named
// rows record the argument "value" of each action performed instead of
// carrying it out.
class ActionScope
{
public:
    explicit ActionScope(std::vector<const char *> names = {"setdataholdervalue"}) : mNames(std::move(names))
    {
        mHadGui = jovGlobals::gHasGui;
        jovGlobals::gHasGui = true;
        vornik::ActionManager::Init();
        for (const char *name : mNames) {
            if (const vornik::Command *row = vornik::Commands::find(name))
                mSaved.push_back(*row);
            vornik::Commands::add({{name, [this, name](vornik::Action *action) {
                                        performed.push_back(std::string(name) + ":"
                                                            + str(action->getArgumentValue("value", true)));
                                        return 0;
                                    }}});
        }
    }
    ~ActionScope()
    {
        for (const char *name : mNames)
            vornik::Commands::remove(name);
        for (const vornik::Command &row : mSaved)
            vornik::Commands::add({row});
        vornik::ActionManager::Release();
        jovGlobals::gHasGui = mHadGui;
    }
    ActionScope(const ActionScope &) = delete;
    ActionScope &operator=(const ActionScope &) = delete;

    std::vector<std::string> take()
    {
        std::vector<std::string> taken;
        taken.swap(performed);
        return taken;
    }

    std::vector<std::string> performed;

private:
    std::vector<const char *> mNames;
    std::vector<vornik::Command> mSaved;
    bool mHadGui = false;
};

using Strings = std::vector<std::string>;

} // namespace accesstest
