// Sounds, speech and MIDI tones connected to the application object: its
// sound manager is the toolkit's, viewables speak through the speech object,
// and quitting releases the speech object and the MIDI player.
#include "AppTestSupport.h"

#include "../widgets/viewable_test_support.h"

#include "app/lab/LabParts.h"
#include "app/runtime/AudioConnection.h"
#include "app/runtime/QuitReleases.h"
#include "jovTools/ui/jovMidiPlayer.h"
#include "jovTools/ui/jovSoundManager.h"
#include "jovTools/ui/jovSpeech.h"

using namespace apptest;

namespace {

// Offers no ready-made clip and notes the path of each file it is told to play, so the test can
// count plays without any sound.
class OncePlayer : public jovTools::jovSoundPlayer
{
public:
    std::unique_ptr<jovTools::jovSoundClip> makeClip(const jovString &) override { return nullptr; }
    void playFile(const jovString &path) override { played.push_back(str(path)); }
    std::vector<std::string> played;
};

// Writes the spoken text to a list the test owns. The pointer is only borrowed, and only say()
// uses it.
class QuietEngine : public jovTools::jovSpeechEngine
{
public:
    explicit QuietEngine(std::vector<std::string> *said) : mSaid(said) {}
    void say(const QString &text) override { mSaid->push_back(text.toStdString()); }
    void stop() override {}
    void pause() override {}
    void resume() override {}
    QStringList voiceNames() const override { return {}; }
    QString currentVoiceName() const override { return {}; }
    void selectVoice(int) override {}

private:
    std::vector<std::string> *mSaid;
};

// Drops the messages, so a MIDI player can exist without a device.
class SilentSink : public jovTools::jovMidiSink
{
public:
    void send(int, int, int) override {}
};

class AudioConnection : public AppFixture
{
protected:
    // The base class goes first because it replaces the application services; anything the
    // installs put there before that would be lost.
    void SetUp() override
    {
        AppFixture::SetUp();
        vornik::installSoundAndSpeech();
        vornik::installMidiPlayer();
        jovTools::jovSoundManager::setPlayer(&player);
    }
    // Speech and the MIDI player are released before their makers are cleared. The sound player is
    // unhooked last, once the base class has destroyed the application object, since it is a
    // member of this fixture and the pointer to it must not outlive the test.
    void TearDown() override
    {
        jovTools::jovSpeech::release();
        jovTools::jovSpeech::setEngineMaker(nullptr);
        jovTools::jovMidiPlayer::releaseMidiPlayer();
        jovTools::jovMidiPlayer::setSinkMaker(nullptr);
        jovTools::jovViewable::services() = jovTools::jovViewableServices();
        vornik::LabParts::remove("sounds");
        vornik::QuitReleases::reset();
        jovGlobals::gHasGui = false;
        AppFixture::TearDown();
        jovTools::jovSoundManager::setPlayer(nullptr);
    }

    OncePlayer player;
};

TEST_F(AudioConnection, TheApplicationPlaysThroughTheToolkitsSoundManager)
{
    for (const char *soundOff : {"false", "true"}) {
        SCOPED_TRACE(soundOff);
        // start() builds the new application object before it lets go of the old one, so without
        // this reset two would exist at once in the second pass.
        app.reset();
        player.played.clear();
        start({{"sound.off", soundOff}});
        // Raised only after the start and lowered at the end of the pass, so each application
        // object is built with it off.
        jovGlobals::gHasGui = true;
        const bool on = std::string(soundOff) == "false";

        jovTools::jovSoundManager *manager = (*app)->getSoundManager();
        EXPECT_EQ(manager != nullptr, on);
        EXPECT_EQ(jovTools::jovSoundManager::getRegisteredManager(), manager);
        const QString sounds = folder->base() + "/labs/common/sounds";
        ASSERT_TRUE(writeFile(sounds + "/chime.wav", "RIFF"));
        // With sound.off there is no manager to take the folder, and playing the same existing
        // file must then fail.
        if (manager) {
            EXPECT_EQ(str(manager->getBaseFolder()), folder->base().toStdString());
            manager->addSoundDir(jovString(sounds.toUtf8()));
        }
        EXPECT_EQ((*app)->playSound("chime.wav"), on);
        EXPECT_FALSE((*app)->playSound("missing.wav"));
        // Only chime.wav may reach the player: one play with sound on, none with it off. The
        // missing file adds nothing in either pass.
        EXPECT_EQ(player.played.size(), on ? 1u : 0u);

        // The manager goes with the application object.
        app.reset();
        EXPECT_EQ(jovTools::jovSoundManager::getRegisteredManager(), nullptr);
        jovGlobals::gHasGui = false;
    }
    bool registered = false;
    for (const vornik::LabPart &part : vornik::LabParts::list()) {
        if (part.name == "sounds") {
            registered = true;
            EXPECT_EQ(part.order, vornik::laborder::Sounds);
            EXPECT_TRUE(part.windowOnly);
        }
    }
    EXPECT_TRUE(registered);
}

TEST_F(AudioConnection, ViewablesSpeakAndQuittingReleasesSpeechAndTones)
{
    std::vector<std::string> said;
    // Both makers are set before the start, so whatever creates the speech object or the MIDI
    // player gets the silent kind.
    jovTools::jovSpeech::setEngineMaker([&said] { return new QuietEngine(&said); });
    jovTools::jovMidiPlayer::setSinkMaker([] { return std::make_unique<SilentSink>(); });
    start({{"speech.enabled", "true"}});

    viewtest::TestViewable viewable(nullptr, nullptr);
    viewable.speakable = "Duckweed doubles in two days.";
    EXPECT_TRUE(viewable.speak());
    EXPECT_EQ(said, std::vector<std::string>{"Duckweed doubles in two days."});
    ASSERT_NE(jovTools::jovSpeech::instance(), nullptr);

    // The tone must leave a player behind, or the check after the releases would prove nothing.
    jovTools::jovMidiPlayer::performMidiEvent(jovTools::kMidiNoteOn, 60, 127, 1000, 1);
    ASSERT_NE(jovTools::jovMidiPlayer::getPlayer(), nullptr);

    std::vector<std::pair<int, std::string>> releases;
    // The list may hold other releases, so only these two are picked out; they keep the list's
    // order, in which the MIDI player comes before speech.
    for (const vornik::QuitRelease &release : vornik::QuitReleases::list()) {
        if (release.name == "speech" || release.name == "midi player")
            releases.emplace_back(release.order, str(release.name));
    }
    EXPECT_EQ(releases, (std::vector<std::pair<int, std::string>>{{vornik::quitorder::MidiPlayer, "midi player"},
                                                                   {vornik::quitorder::Speech, "speech"}}));
    // The releases are run directly instead of by quitting, so the application object is still
    // there when the results are checked.
    vornik::QuitReleases::runAll();
    EXPECT_EQ(jovTools::jovSpeech::instance(), nullptr);
    EXPECT_EQ(jovTools::jovMidiPlayer::getPlayer(), nullptr);
}

} // namespace
