// "speakviewtext" on a page view that is still loading: answered at once,
// spoken once the page's text is there.
#include "WebTestSupport.h"

#include "jovTools/ui/jovSpeech.h"
#include "jovTools/values/jovProperty.h"
#include "ui/access/SpeechSoundCommands.h"

using jovTools::jovString;
using vornik::HtmlViewWebEngine;

namespace webtest {
namespace {

// Checks that a speech request made too early is kept until the page can answer it. The engine
// below stands in for a real voice: it records each text passed to say() and ignores the rest. The
// test installs it through the engine maker, asks a loading page view to speak, then lets
// waitFor() run until the text arrives. Speech must be released before the maker is set and
// initialised after it, and the set-up is undone at the end.
class TextEngine : public jovTools::jovSpeechEngine
{
public:
    void say(const QString &text) override { said.push_back(text.toStdString()); }
    void stop() override {}
    void pause() override {}
    void resume() override {}
    QStringList voiceNames() const override { return {}; }
    QString currentVoiceName() const override { return QString(); }
    void selectVoice(int) override {}
    std::vector<std::string> said;
};

} // namespace

TEST(WebSpeechActions, SpeakViewTextWaitsForALoadingPage)
{
    WebEnvironment env;
    vornik::registerSpeechSoundCommands(); // replaces the environment's recorder
    writeFile(env.labPath() + "/html/words.html",
              "<html><body><p>Snails graze at dusk.</p></body></html>\n");
    TextEngine *engine = nullptr;
    jovTools::jovSpeech::release();
    jovTools::jovSpeech::setEngineMaker([&engine] { return engine = new TextEngine(); });
    jovTools::jovProperty::setPropertyValue("speech.enabled", "true");
    jovTools::jovSpeech::init();

    std::unique_ptr<HtmlViewWebEngine> view(makePageView("<HtmlView><ViewId>reader</ViewId></HtmlView>", 400, 300));
    ASSERT_NE(view, nullptr);
    view->goToUrl(jovString("file://" + env.labPath() + "/html/words.html"));
    // Starts true, so the assertion below holds only if getSpeakableText() itself reports that the
    // page is not ready.
    bool ready = true;
    view->getSpeakableText(&ready);
    ASSERT_FALSE(ready);

    EXPECT_EQ(vornik::ActionManager::PerformAction("action=speakviewtext*view=reader", nullptr, false, vornik::ActionOrigin::Program), 0);
    ASSERT_NE(engine, nullptr);
    // The action has already returned 0, yet nothing is spoken until waitFor() lets the page load.
    EXPECT_TRUE(engine->said.empty());
    ASSERT_TRUE(waitFor([&engine] { return !engine->said.empty(); }));
    EXPECT_EQ(engine->said, std::vector<std::string>{"Snails graze at dusk."});
    EXPECT_EQ(vornik::ActionManager::PerformAction("action=speakviewtext*view=nobody", nullptr, false, vornik::ActionOrigin::Program), 1);

    view.reset();
    // Carries out deletions put off with deleteLater() now, while the environment still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    vornik::unregisterSpeechSoundCommands();
    jovTools::jovSpeech::release();
    // The maker holds a reference to the local engine pointer, so it must be dropped before the
    // test returns.
    jovTools::jovSpeech::setEngineMaker(nullptr);
    jovTools::jovProperty::setPropertyValue("speech.enabled", "false");
}

} // namespace webtest
