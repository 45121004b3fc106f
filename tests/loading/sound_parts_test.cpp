// The sounds' share of a lab load: with a window and a sound manager, each
// load resets the manager's folders and unprotected sounds, adds the shared,
// module and experiment sound folders and reads every description root's
// "LabSounds" in order.
#include "LoadingTestSupport.h"

#include "app/runtime/AppServices.h"
#include "app/runtime/AudioConnection.h"
#include "app/runtime/QuitReleases.h"
#include "jovTools/ui/jovSoundManager.h"
#include "jovTools/ui/jovViewable.h"

#include <memory>

using jovTools::jovSoundManager;
using jovTools::jovString;

namespace {

// The lab host with a sound manager of the test's choosing.
class SoundApp : public loadingtest::TestApp
{
public:
    using loadingtest::TestApp::TestApp;
    bool hasSoundManager() override { return manager != nullptr; }
    jovSoundManager *getSoundManager() override { return manager; }
    jovSoundManager *manager = nullptr;
};

class NamePlayer : public jovTools::jovSoundPlayer
{
public:
    class Clip : public jovTools::jovSoundClip
    {
    public:
        Clip(NamePlayer *player, std::string path) : mPlayer(player), mPath(std::move(path)) {}
        void play() override { mPlayer->played.push_back(mPath); }

    private:
        NamePlayer *mPlayer;
        std::string mPath;
    };
    std::unique_ptr<jovTools::jovSoundClip> makeClip(const jovString &path) override
    {
        return std::make_unique<Clip>(this, loadingtest::str(path));
    }
    void playFile(const jovString &path) override { played.push_back("once " + loadingtest::str(path)); }
    std::vector<std::string> played;
};

class SoundPartsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        loadingtest::resetLoadingState();
        ASSERT_TRUE(temp.isValid());
        app.baseDir = path("");
        vornik::LabHost::install(&app);
        vornik::installSoundAndSpeech();
        jovSoundManager::setPlayer(&player);
        manager = std::make_unique<jovSoundManager>(app.baseDir);

        write("labs/jovProps.xml", "<jovProperties/>");
        for (const char *file : {"labs/common/sounds/pop.wav", "labs/common/sounds/ding.wav", "labs/a/sounds/pop.wav",
                                 "labs/a/sounds/click.wav", "labs/a/sounds/drip.wav", "labs/extra/bell.wav",
                                 "labs/b/sounds/click.wav", "labs/b/Section_0/x.txt"})
            write(file, "RIFF");
        write("labs/a/interface.xml",
              "<I><LabSounds>"
              "<Sound><Name>Pop</Name><File>pop.wav</File></Sound>"
              "<Sound><Name>Click</Name><File>click.wav</File><Protected>true</Protected></Sound>"
              "<Sound><Name>Drip</Name><File>drip.wav</File></Sound>"
              "<Sound><Name>Bell</Name><File>bell.wav</File></Sound>"
              "<Directory>labs/missing</Directory>"
              "</LabSounds></I>");
        write("labs/a/Section_0/interface.xml",
              "<I><LabSounds><Directory>labs/extra</Directory>"
              "<Sound><Name>Gong</Name><File>bell.wav</File></Sound></LabSounds></I>");
        write("labs/b/interface.xml", "<I><LabSounds><Sound><Name>Click</Name><File>click.wav</File></Sound>"
                                      "</LabSounds></I>");
    }
    void TearDown() override
    {
        manager.reset();
        jovSoundManager::setPlayer(nullptr);
        jovTools::jovViewable::services() = jovTools::jovViewableServices();
        vornik::appServices() = vornik::AppServices();
        vornik::QuitReleases::reset();
        app.deleteModel("ALL_MODELS");
        app.releaseDeletedModels();
        loadingtest::resetLoadingState();
    }

    jovString path(const char *relative) const
    {
        return jovString(temp.path().toUtf8()) + (*relative ? "/" : "") + relative;
    }
    std::string file(const char *relative) const { return loadingtest::str(path(relative)); }
    void write(const char *relative, const std::string &text)
    {
        loadingtest::writeFile(temp.path() + "/" + relative, text);
    }
    bool load(const char *module)
    {
        vornik::ExperimentLoader loader;
        testing::internal::CaptureStdout();
        const bool loaded = loader.loadLabAtPath(path((std::string("labs/") + module).c_str()), jovString(), false);
        testing::internal::GetCapturedStdout();
        return loaded;
    }
    std::string loadedPath(const char *name) const
    {
        jovTools::jovSound *sound = manager->getLoadedSound(name);
        return sound ? loadingtest::str(sound->getPath()) : std::string("none");
    }

    QTemporaryDir temp;
    loadingtest::Trace trace;
    SoundApp app{&trace};
    NamePlayer player;
    std::unique_ptr<jovSoundManager> manager;
};

TEST_F(SoundPartsTest, EachLabLoadGivesTheManagerThatLabsFoldersAndSounds)
{
    manager->addSoundDir(path("labs/extra"));
    manager->loadSound("Old", "bell.wav", false);
    app.manager = manager.get();

    // Without a window the part does not run.
    ASSERT_TRUE(load("a"));
    EXPECT_EQ(manager->getSoundDirs(), std::vector<jovString>{path("labs/extra")});
    EXPECT_EQ(loadedPath("Old"), file("labs/extra/bell.wav"));

    app.window = true;
    ASSERT_TRUE(load("a"));
    // The three folders even where they do not exist, then the declared
    // folders that exist.
    EXPECT_EQ(manager->getSoundDirs(),
              (std::vector<jovString>{path("labs/common/sounds"), path("labs/a/sounds"), path("labs/a/Section_0/sounds"),
                                      path("labs/extra")}));
    // The shared folder comes before the lab's own.
    EXPECT_EQ(loadedPath("Pop"), file("labs/common/sounds/pop.wav"));
    EXPECT_EQ(loadedPath("Click"), file("labs/a/sounds/click.wav"));
    EXPECT_TRUE(manager->isProtectedName("Click"));
    EXPECT_EQ(loadedPath("Old"), "none");
    // A folder declared by a later description file is not searched for the
    // sounds of an earlier one.
    EXPECT_EQ(loadedPath("Bell"), "none");
    EXPECT_EQ(loadedPath("Gong"), file("labs/extra/bell.wav"));
    EXPECT_TRUE(manager->playSound("ding.wav"));
    EXPECT_TRUE(manager->playSound("Drip"));

    // The next lab: its own folders; the protected sound stays and is not
    // replaced by the lab's sound of that name.
    ASSERT_TRUE(load("b"));
    EXPECT_EQ(manager->getSoundDirs(), (std::vector<jovString>{path("labs/common/sounds"), path("labs/b/sounds"),
                                                               path("labs/b/Section_0/sounds")}));
    EXPECT_EQ(loadedPath("Click"), file("labs/a/sounds/click.wav"));
    EXPECT_EQ(loadedPath("Pop"), "none");
    EXPECT_EQ(loadedPath("Gong"), "none");
    EXPECT_FALSE(manager->playSound("Drip"));
    EXPECT_TRUE(manager->playSound("Click"));
    EXPECT_EQ(player.played, (std::vector<std::string>{"once " + file("labs/common/sounds/ding.wav"),
                                                       file("labs/a/sounds/drip.wav"), file("labs/a/sounds/click.wav")}));

    // Without a sound manager the load goes on without sounds.
    app.manager = nullptr;
    EXPECT_TRUE(load("a"));
}

} // namespace
