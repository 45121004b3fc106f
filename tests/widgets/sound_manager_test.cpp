// Named sounds: which file the sound manager plays for a name, from its
// folders in order, and which sounds stay loaded. A recording player stands
// in for the audio output.
#include "viewable_test_support.h"

#include "jovTools/ui/jovSoundManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using jovTools::jovSound;
using jovTools::jovSoundManager;
using jovTools::jovString;

namespace {

// Records "clip <path>" for each clip made, "play <path>" when a clip plays
// and "file <path>" for a file played once.
class RecordingPlayer : public jovTools::jovSoundPlayer
{
public:
    class Clip : public jovTools::jovSoundClip
    {
    public:
        Clip(RecordingPlayer *player, std::string path) : mPlayer(player), mPath(std::move(path)) {}
        void play() override { mPlayer->log.push_back("play " + mPath); }

    private:
        RecordingPlayer *mPlayer;
        std::string mPath;
    };

    std::unique_ptr<jovTools::jovSoundClip> makeClip(const jovString &path) override
    {
        log.push_back("clip " + viewtest::str(path));
        return std::make_unique<Clip>(this, viewtest::str(path));
    }
    void playFile(const jovString &path) override { log.push_back("file " + viewtest::str(path)); }

    std::vector<std::string> log;
};

class SoundManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        jovSoundManager::setPlayer(&player);
    }
    void TearDown() override { jovSoundManager::setPlayer(nullptr); }

    std::string path(const std::string &relative) const { return temp.path().toStdString() + "/" + relative; }
    jovString folder(const std::string &relative) const
    {
        QDir().mkpath(QString::fromStdString(path(relative)));
        return jovString(path(relative).c_str());
    }
    void file(const std::string &relative)
    {
        QDir().mkpath(QFileInfo(QString::fromStdString(path(relative))).absolutePath());
        QFile out(QString::fromStdString(path(relative)));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("RIFF");
    }
    // A manager over the temporary base folder with the folders given.
    std::unique_ptr<jovSoundManager> manager(std::initializer_list<const char *> folders)
    {
        auto made = std::make_unique<jovSoundManager>(jovString(temp.path().toUtf8()));
        for (const char *name : folders)
            made->addSoundDir(folder(name));
        return made;
    }
    std::vector<std::string> takeLog()
    {
        std::vector<std::string> log;
        log.swap(player.log);
        return log;
    }

    QTemporaryDir temp;
    RecordingPlayer player;
};

TEST_F(SoundManagerTest, NamesPlayTheLoadedSoundElseTheFirstFileInTheFolders)
{
    file("common/ding.wav");
    file("lab/ding.wav");
    file("lab/drip");
    file("lab/water.wav");
    file("section/beep.wav");
    file("lab/beep.wav");
    auto sounds = manager({"common", "lab", "section"});

    // The first folder that holds the file gives the sound.
    sounds->loadSound("Ding", "ding.wav", false);
    sounds->loadSound("drip", "water.wav", false);
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"clip " + path("common/ding.wav"), "clip " + path("lab/water.wav")}));

    struct Case
    {
        const char *name;
        bool played;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"Ding", true, {"play " + path("common/ding.wav")}},
        // Loaded under this name, though a file of the name exists too.
        {"drip", true, {"play " + path("lab/water.wav")}},
        // No such sound: the first folder holding the file plays it once.
        {"beep.wav", true, {"file " + path("lab/beep.wav")}},
        {"ding.wav", true, {"file " + path("common/ding.wav")}},
        // Names are exact.
        {"ding", false, {}},
        {"nothing.wav", false, {}},
        {"", false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sounds->playSound(c.name), c.played);
        EXPECT_EQ(takeLog(), c.log);
    }
    // A file played by name is not kept.
    EXPECT_EQ(sounds->getLoadedSound("beep.wav"), nullptr);
}

TEST_F(SoundManagerTest, ProtectedSoundsStayAndAreNeverReplaced)
{
    file("one/click.wav");
    file("one/tick.wav");
    file("two/click2.wav");
    file("two/tock.wav");
    auto sounds = manager({"one"});
    auto element = viewtest::xml("<LabSounds>"
                                 "<Sound><Name>Click</Name><File>click.wav</File><Protected>True</Protected></Sound>"
                                 "<Sound><Name>Tick</Name><File>tick.wav</File><Protected>yes</Protected></Sound>"
                                 "</LabSounds>");
    sounds->configureWithXML(element.get());
    EXPECT_TRUE(sounds->isProtectedName("Click"));
    EXPECT_FALSE(sounds->isProtectedName("Tick"));

    // The next lab: other folders, its own sounds of the same names.
    sounds->clearSoundDirs();
    sounds->clearLoadedSounds();
    sounds->addSoundDir(folder("two"));
    EXPECT_EQ(sounds->getSoundDirs(), std::vector<jovString>{folder("two")});
    EXPECT_EQ(sounds->getLoadedSound("Tick"), nullptr);
    ASSERT_NE(sounds->getLoadedSound("Click"), nullptr);
    sounds->loadSound("Click", "click2.wav", false);
    sounds->loadSound("Tick", "tock.wav", false);
    takeLog();
    EXPECT_TRUE(sounds->playSound("Click"));
    EXPECT_TRUE(sounds->playSound("Tick"));
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"play " + path("one/click.wav"), "play " + path("two/tock.wav")}));

    // A file found in no folder leaves an earlier sound of the name.
    sounds->loadSound("Tick", "missing.wav", false);
    EXPECT_EQ(sounds->getLoadedSound("Tick")->getPath(), jovString(path("two/tock.wav").c_str()));
    EXPECT_TRUE(takeLog().empty());
}

TEST_F(SoundManagerTest, DescriptionTakesItsFoldersBeforeItsSounds)
{
    file("labs/extra/bell.wav");
    file("labs/common/sounds/bell.wav");
    auto sounds = manager({});
    auto element = viewtest::xml("<LabSounds>"
                                 "<Sound><Name>Bell</Name><File>bell.wav</File></Sound>"
                                 "<Sound><File>bell.wav</File></Sound>"
                                 "<Sound><Name>NoFile</Name></Sound>"
                                 "<Directory>labs/extra</Directory>"
                                 "<Directory>labs/missing</Directory>"
                                 "<Directory>labs/common/sounds</Directory>"
                                 "</LabSounds>");
    sounds->configureWithXML(element.get());
    sounds->configureWithXML(nullptr);
    EXPECT_EQ(sounds->getSoundDirs(),
              (std::vector<jovString>{folder("labs/extra"), folder("labs/common/sounds")}));
    ASSERT_NE(sounds->getLoadedSound("Bell"), nullptr);
    EXPECT_EQ(sounds->getLoadedSound("Bell")->getPath(), jovString(path("labs/extra/bell.wav").c_str()));
    EXPECT_EQ(sounds->getLoadedSound(""), nullptr);
    EXPECT_EQ(sounds->getLoadedSound("NoFile"), nullptr);
}

TEST_F(SoundManagerTest, TheNewestManagerIsTheRegisteredOne)
{
    EXPECT_FALSE(jovSoundManager::sPlaySound("a.wav"));
    file("f/a.wav");
    auto first = manager({"f"});
    EXPECT_EQ(jovSoundManager::getRegisteredManager(), first.get());
    EXPECT_TRUE(jovSoundManager::sPlaySound("a.wav"));
    {
        auto second = manager({});
        EXPECT_EQ(jovSoundManager::getRegisteredManager(), second.get());
        EXPECT_FALSE(jovSoundManager::sPlaySound("a.wav"));
    }
    // The second one left its place empty.
    EXPECT_EQ(jovSoundManager::getRegisteredManager(), nullptr);
    EXPECT_FALSE(jovSoundManager::sPlaySound("a.wav"));

    jovSound sound;
    EXPECT_FALSE(sound.play());
    EXPECT_FALSE(sound.load(jovString(path("f/none.wav").c_str())));
    EXPECT_FALSE(sound.load(folder("f")));
    EXPECT_FALSE(sound.play());
    EXPECT_TRUE(sound.load(jovString(path("f/a.wav").c_str())));
    EXPECT_TRUE(sound.play());
}

TEST_F(SoundManagerTest, TheProgramsPlayerNeverFails)
{
    // A short silent WAV file played through Qt Multimedia, or through
    // nothing when there is no audio output: either way the name plays.
    jovSoundManager::setPlayer(nullptr);
    QByteArray samples(800, '\0');
    QByteArray wav;
    auto add32 = [&wav](quint32 value) {
        for (int i = 0; i < 4; ++i)
            wav.append(char((value >> (8 * i)) & 0xFF));
    };
    auto add16 = [&wav](quint16 value) {
        wav.append(char(value & 0xFF));
        wav.append(char(value >> 8));
    };
    wav.append("RIFF");
    add32(36 + quint32(samples.size()));
    wav.append("WAVEfmt ");
    add32(16);
    add16(1);
    add16(1);
    add32(8000);
    add32(16000);
    add16(2);
    add16(16);
    wav.append("data");
    add32(quint32(samples.size()));
    wav.append(samples);
    QDir().mkpath(QString::fromStdString(path("f")));
    QFile out(QString::fromStdString(path("f/hush.wav")));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(wav);
    out.close();

    auto sounds = manager({"f"});
    sounds->loadSound("Hush", "hush.wav", false);
    EXPECT_TRUE(sounds->playSound("Hush"));
    EXPECT_TRUE(sounds->playSound("hush.wav"));
    EXPECT_TRUE(player.log.empty());
}

} // namespace
