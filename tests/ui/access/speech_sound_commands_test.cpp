// The speech, sound, video and magnifier actions, performed as action
// strings through the action manager.
#include "AccessTestSupport.h"

#include "ui/access/KeyboardAndSoundConnection.h"
#include "ui/access/Loupe.h"

#include <QCursor>

namespace speechsoundtest {

using namespace accesstest;

namespace {

// Runs the text with Program origin and no view. The result is the manager's own: the tests below
// expect 0 from a handled action and 1 when the named view does not exist.
int perform(const std::string &text)
{
    return vornik::ActionManager::PerformAction(jovString(text.c_str()), nullptr, false, vornik::ActionOrigin::Program);
}

// A view whose speakable text is fixed.
class SpeakingView : public jovTools::jovViewable
{
public:
    explicit SpeakingView(const char *id) : jovViewable(nullptr, nullptr, nullptr)
    {
        // The id is what "view=talker" in an action string is matched against, so the view has to
        // exist before the action is performed.
        registerViewable(id, this, false);
    }
    ~SpeakingView() override { registerViewable(jovString(), this, false); }
    // The text is ready within the same call, so the caller can speak it without asking a second
    // time.
    jovString getSpeakableText(bool *ready) override
    {
        *ready = true;
        return "Snails graze.";
    }
    void saveViewableSubclassData(jovTools::jovXMLElement *, jovTools::jovSavedImages *) override {}
    jovString getViewableSaveType() override { return jovString(); }
};

// Both members are constructed before the constructor's body runs and destroyed after the
// destructor's body. Keyboard and sound are therefore installed and uninstalled while the window
// and the action scope still exist.
class SpeechSoundTest : public ::testing::Test
{
protected:
    SpeechSoundTest() { vornik::installKeyboardAndSound(); }
    ~SpeechSoundTest() override { vornik::uninstallKeyboardAndSound(); }

    labwindowtest::LabWindowScope window;
    ActionScope actions;
};

} // namespace

// Mode names are written in different cases here and below ("Stop", "PAUSE", "TestVoices",
// "testvoices"), so the command has to match them without regard to case.
TEST_F(SpeechSoundTest, SpeakTextByMode)
{
    SpeechScope speech({"Anna", "Bert"});
    jovTools::jovSpeech *service = jovTools::jovSpeech::instance();

    EXPECT_EQ(perform("action=speaktext*text=Hello there"), 0);
    EXPECT_TRUE(service->isSpeaking());
    // take() hands over what was said and empties the record, so each later check sees just the
    // texts spoken since.
    EXPECT_EQ(speech.take(), (Strings{"Hello there"}));
    EXPECT_EQ(perform("action=speaktext*mode=Stop"), 0);
    EXPECT_FALSE(service->isSpeaking());
    EXPECT_FALSE(service->isActive());

    // Speaking a view (which speaks through the service, as the program
    // installs it), and a view that does not exist.
    jovTools::jovViewable::services().speak = [](const jovString &text) {
        jovTools::jovSpeech::init()->speakText(text);
    };
    SpeakingView view("talker");
    EXPECT_EQ(perform("action=speaktext*view=talker"), 0);
    EXPECT_EQ(speech.take(), (Strings{"Snails graze."}));
    // The count is read before the failing action. A higher count afterwards shows that even a
    // missing view stops the speech in progress.
    const int stops = speech.engine->stops;
    EXPECT_EQ(perform("action=speaktext*view=nobody"), 1);
    EXPECT_FALSE(service->isSpeaking());
    EXPECT_GT(speech.engine->stops, stops);
    EXPECT_TRUE(speech.take().empty());

    // Pausing with nothing said: the remembered text again.
    QCoreApplication::processEvents(); // the engine ends its texts
    // The two pauses together give exactly one text. The test fixes that sum, not which of the two
    // calls spoke it.
    EXPECT_EQ(perform("action=speaktext*mode=PAUSE"), 0);
    EXPECT_EQ(perform("action=pausespeaking"), 0);
    EXPECT_EQ(speech.take().size(), 1u);
}

TEST_F(SpeechSoundTest, VoicesAreTriedAndChosen)
{
    SpeechScope speech({"Anna", "Bert", "Cleo"});
    RecordingEngine *engine = speech.engine;

    // Names are tried from left to right: Nobody is unknown, Cleo (index 2) is taken, and Bert is
    // not reached. A list without a known name keeps the current voice, and an empty one goes back
    // to index 0.
    EXPECT_EQ(perform("action=speaktext*mode=setvoice*voice=Nobody,Cleo,Bert"), 0);
    EXPECT_EQ(engine->current, 2);
    EXPECT_EQ(perform("action=speaktext*mode=setvoice*voice=Nobody"), 0);
    EXPECT_EQ(engine->current, 2);
    EXPECT_EQ(perform("action=speaktext*mode=setvoice*voice="), 0);
    EXPECT_EQ(engine->current, 0);

    // Each voice says its sample after the one before has ended.
    EXPECT_EQ(perform("action=speaktext*mode=TestVoices"), 0);
    EXPECT_EQ(speech.take(), (Strings{"Anna says I want a new drug.", "Bert says I want a new drug.",
                                      "Cleo says I want a new drug."}));
    // After the samples the voice tested last stays selected: index 2, Cleo, although index 0 was
    // current before.
    EXPECT_EQ(engine->current, 2);
    EXPECT_FALSE(jovTools::jovSpeech::instance()->isSpeaking());

    // With speech off nothing is said and the action returns at once.
    jovTools::jovProperty::setPropertyValue("speech.enabled", "false");
    EXPECT_EQ(perform("action=speaktext*mode=testvoices*text=Hi"), 0);
    EXPECT_TRUE(speech.take().empty());
}

TEST_F(SpeechSoundTest, SpeakViewTextSoundsAndVideo)
{
    SpeechScope speech;
    SpeakingView view("talker");
    EXPECT_EQ(perform("action=speakviewtext*view=talker"), 0);
    EXPECT_EQ(speech.take(), (Strings{"Snails graze."}));
    EXPECT_EQ(perform("action=speakviewtext*view=nobody"), 1);
    // An unknown sound name still counts as handled, unlike an unknown view.
    EXPECT_EQ(perform("action=playsound*sound=nothing-by-that-name"), 0);
    // The mode comes last in the string, so "gototime*time=3" also supplies the time argument. The
    // view exists but shows no video, and each mode answers 1.
    for (const char *mode : {"play", "stop", "gototime*time=3", ""})
        EXPECT_EQ(perform(std::string("action=videoplayback*view=talker*mode=") + mode), 1) << mode;
}

TEST_F(SpeechSoundTest, ToggleLoupeOpensClosesAndKeepsItsFirstSize)
{
    SpeechScope speech;
    vornik::MainFrame *frame = vornik::MainFrame::getMainFrame();
    frame->resize(900, 701);
    frame->show();
    QCursor::setPos(frame->mapToGlobal(QPoint(450, 350)));

    EXPECT_EQ(perform("action=toggleloupe*size=300*mag=3"), 0);
    ASSERT_NE(frame->getLoupe(), nullptr);
    EXPECT_TRUE(frame->getLoupe()->isOpen());
    // The concrete loupe is looked up once and used again after closing and reopening, so the
    // frame has to keep the same object.
    auto *loupe = frame->findChild<vornik::Loupe *>();
    ASSERT_NE(loupe, nullptr);
    EXPECT_EQ(loupe->loupeWidth(), 300);
    EXPECT_EQ(loupe->loupeHeight(), 300);
    EXPECT_EQ(loupe->magnification(), 3.0f);
    // The part of the screen that is magnified is the loupe's size divided by the magnification:
    // 300 / 3 = 100 pixels each way.
    EXPECT_EQ(loupe->lastSourceRect().size(), QSize(100, 100));
    EXPECT_EQ(perform("action=toggleloupe"), 0);
    EXPECT_FALSE(frame->getLoupe()->isOpen());

    EXPECT_EQ(perform("action=toggleloupe*size=120"), 0);
    EXPECT_TRUE(frame->getLoupe()->isOpen());
    // The size=120 of the second opening is ignored, and the width stays at 300.
    EXPECT_EQ(loupe->loupeWidth(), 300);
    EXPECT_EQ(perform("action=toggleloupe*on=true"), 0);
    EXPECT_TRUE(frame->getLoupe()->isOpen());
    QCursor::setPos(frame->mapToGlobal(QPoint(460, 350)));
    EXPECT_EQ(perform("action=toggleloupe*updateonly=true"), 0);
    // QRect::center() rounds down for even sizes. A loupe 300 wide that starts 150 left of the
    // cursor has its centre at -150 + 149 = -1, hence the offset.
    EXPECT_EQ(loupe->geometry().center(), frame->mapToGlobal(QPoint(460, 350)) + QPoint(-1, -1));
    EXPECT_EQ(perform("action=toggleloupe*on=false"), 0);
    EXPECT_FALSE(frame->getLoupe()->isOpen());
    // Two openings and two closings give four texts. Asking for "on" while the loupe is open, and
    // updating its position, say nothing.
    EXPECT_EQ(speech.take(), (Strings{"magnifier on", "magnifier off", "magnifier on", "magnifier off"}));
}

TEST_F(SpeechSoundTest, ToggleLoupeDefaultsToHalfTheWindowHeight)
{
    vornik::MainFrame *frame = vornik::MainFrame::getMainFrame();
    frame->resize(900, 701);
    EXPECT_EQ(perform("action=toggleloupe*on=true"), 0);
    auto *loupe = frame->findChild<vornik::Loupe *>();
    ASSERT_NE(loupe, nullptr);
    // With a frame 701 high the side is (701 - 1) / 2 = 350. The height is read back from the
    // frame in case the window system changed it.
    EXPECT_EQ(loupe->loupeWidth(), (frame->height() - 1) / 2);
    EXPECT_EQ(loupe->magnification(), 2.0f);
    perform("action=toggleloupe*on=false");
}

} // namespace speechsoundtest
