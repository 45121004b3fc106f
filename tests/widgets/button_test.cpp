// Push, toggle and radio buttons: what a press, a drag and a release do, the
// radio groups, disabled buttons, delegates, the description, and painting
// (state colours, images, labels; cleared images and quitting).
#include "view_host_test_support.h"

#include "jovTools/events/Broadcaster.h"
#include "jovTools/events/Listener.h"
#include "jovTools/ui/jovButton.h"

using jovTools::jovRect;
using viewhosttest::ActionLog;
using viewhosttest::jovGraphicsTool;
using viewhosttest::jovPosition;
using viewhosttest::jovString;
using viewtest::str;
using vornik::Button;

namespace {

// Builds a button with no parent from an XML description, giving it an 80 by 30 rectangle at the
// origin. The children are pasted in unescaped, so they must be well-formed XML. The tool and the
// delegate are passed as bare pointers, so callers declare them before the button: locals are
// destroyed in reverse order.
std::unique_ptr<Button> describedButton(jovGraphicsTool *tool, const std::string &children,
                                   vornik::ButtonDelegate *delegate = nullptr)
{
    auto element = viewtest::xml("<Button><ScreenRect><MinX>0</MinX><MinY>0</MinY><Width>80</Width>"
                                 "<Height>30</Height></ScreenRect>"
                                 + children + "</Button>");
    return std::make_unique<Button>(nullptr, tool, delegate, element.get());
}

// Records the radio broadcasts and the clicks it is told of.
class ButtonWatcher : public jovTools::Listener, public vornik::ButtonDelegate
{
public:
    // Events are heard from this registration on, so a watcher has to exist before the click whose
    // broadcast it should record.
    ButtonWatcher() : jovTools::Listener(nullptr) { registerAsListener("RadioButtonClicked", "ALL_MODELS"); }
    void listen(ListenerEvent event, void *) override
    {
        // Both arguments go into one string, so a single comparison checks group and button: a
        // click on b2 in group b1b2b3 is recorded as "b1b2b3:b2".
        broadcasts.push_back(str(event.getArgumentValueForKey("radioGroup")) + ":"
                             + str(event.getArgumentValueForKey("selectedButton")));
    }
    // Reached through the delegate pointer given to a button, not through the broadcasts. The id
    // is stored instead of the button, so the record does not depend on the button's lifetime.
    void onButtonClicked(Button *button) override { clicked.push_back(str(button->getViewId())); }

    std::vector<std::string> broadcasts;
    std::vector<std::string> clicked;
};

// The middle of the 80 by 30 button, where a centred image is also read back.
const QPoint kIn(40, 15);
// Level with kIn but 120 to the right of the button's edge at x 80.
const QPoint kOut(200, 15);

TEST(ButtonTest, PressDragAndReleaseDecideWhetherTheButtonClicks)
{
    struct Case
    {
        const char *name;
        std::string type; // the description's type elements
        // The moves between press and release; empty for a plain click.
        std::vector<QPoint> drags;
        QPoint releaseAt;
        // The state the description gives, checked before the press.
        bool startUp;
        bool upAfter;
        // The actions expected in the log, in the order they are performed.
        std::vector<std::string> performed;
    };
    // Each button gets the lists of every type, so the log shows which list the type and state
    // selected and that the others stayed silent.
    const std::string lists = "<PushAction>push1</PushAction><PushAction>push2</PushAction>"
                              "<ToggleOnAction>on</ToggleOnAction><ToggleOffAction>off</ToggleOffAction>"
                              "<RadioSelectedAction>radio</RadioSelectedAction>";
    // A push or radio button released outside comes back up and performs nothing. A toggle flips
    // at the press and keeps the flip even when released outside: it starts up, ends down, and
    // still its on list is not performed. A toggle's list follows the state it arrives in, so
    // going from up to down performs "on".
    const std::vector<Case> cases = {
        {"push released inside", "", {}, kIn, true, true, {"push1", "push2"}},
        {"push dragged out, released outside", "", {kOut}, kOut, true, true, {}},
        {"push dragged out and back", "", {kOut, kIn}, kIn, true, true, {"push1", "push2"}},
        {"toggle released outside stays flipped", "<ButtonType>Toggle</ButtonType>", {kOut}, kOut, true, false, {}},
        {"toggle goes down: on list", "<ButtonType>toggle</ButtonType>", {}, kIn, true, false, {"on"}},
        {"toggle goes up: off list", "<ButtonType>toggle</ButtonType><IsUp>FALSE</IsUp>", {}, kIn, false, true,
         {"off"}},
        {"unknown type is a push button", "<ButtonType>lever</ButtonType>", {}, kIn, true, true, {"push1", "push2"}},
        {"radio released outside returns", "<RadioGroup>g</RadioGroup>", {kOut}, kOut, true, true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new log for each case keeps one case's actions out of the next.
        ActionLog log;
        jovGraphicsTool tool;
        auto button = describedButton(&tool, c.type + lists);
        EXPECT_EQ(button->isUp(), c.startUp);
        viewhosttest::press(button.get(), kIn);
        for (const QPoint &at : c.drags)
            viewhosttest::drag(button.get(), at);
        viewhosttest::release(button.get(), c.releaseAt);
        EXPECT_EQ(button->isUp(), c.upAfter);
        EXPECT_EQ(log.take(), c.performed);
    }
}

TEST(ButtonTest, RadioNeighboursFormOneGroupAndOnlyTheClickedButtonStaysDown)
{
    ActionLog log;
    jovGraphicsTool tool;
    std::vector<std::unique_ptr<Button>> buttons;
    // The ids are deliberately not in sorted order here, yet the expected group is "b1b2b3". The
    // group name is made of the sorted ids of the button and its neighbours, so the three buttons
    // arrive at the same name although each lists different neighbours.
    const char *ids[] = {"b2", "b1", "b3"};
    for (const char *id : ids) {
        std::string neighbours;
        for (const char *other : ids) {
            // A button names the others, not itself: b2 lists b1 and b3.
            if (std::string(other) != id)
                neighbours += std::string("<RadioNeighbor>") + other + "</RadioNeighbor>";
        }
        // The action carries the button's own id, so the log tells whose list was performed.
        buttons.push_back(describedButton(&tool, std::string("<ViewId>") + id + "</ViewId><ButtonType>Radio</ButtonType>"
                                                + neighbours + "<RadioSelectedAction>chose " + id
                                                + "</RadioSelectedAction>"));
    }
    // Naming only one of the others makes a group of its own.
    auto outsider = describedButton(&tool, "<ViewId>b4</ViewId><ButtonType>radio</ButtonType>"
                                      "<RadioNeighbor>b1</RadioNeighbor><IsUp>false</IsUp>");
    for (const auto &button : buttons)
        EXPECT_EQ(str(button->getRadioGroup()), "b1b2b3");
    // Belonging together means having the same group name. The outsider names b1, but its name
    // "b1b4" differs from "b1b2b3", so it is not part of b1's group.
    EXPECT_EQ(str(outsider->getRadioGroup()), "b1b4");

    ButtonWatcher watcher;
    Button *second = buttons[0].get();
    // The second round clicks a button that is already down. It stays down, and it performs its
    // list and broadcasts once more, which is why both records below hold two entries.
    for (int round = 0; round < 2; ++round) {
        viewhosttest::click(second, kIn);
        EXPECT_FALSE(second->isUp());
        EXPECT_TRUE(buttons[1]->isUp());
        EXPECT_TRUE(buttons[2]->isUp());
    }
    // The outsider was described as down, so a click that wrongly reached it would show here as a
    // raised button.
    EXPECT_FALSE(outsider->isUp()) << "another group is not touched";
    EXPECT_EQ(log.take(), (std::vector<std::string>{"chose b2", "chose b2"}));
    EXPECT_EQ(watcher.broadcasts, (std::vector<std::string>{"b1b2b3:b2", "b1b2b3:b2"}));

    // Choosing b3 raises b2, the button that was down until now.
    viewhosttest::click(buttons[2].get(), kIn);
    EXPECT_TRUE(second->isUp());
    EXPECT_FALSE(buttons[2]->isUp());

    // A radio button with neither a group nor neighbours is a group of its own.
    auto alone = describedButton(&tool, "<ViewId>solo</ViewId><ButtonType>radio</ButtonType>");
    // The group name falls back to the button's own view id.
    EXPECT_EQ(str(alone->getRadioGroup()), "solo");
}

TEST(ButtonTest, AnEmptyRadioGroupPerformsItsListBroadcastsNothingAndEndsUp)
{
    ActionLog log;
    jovGraphicsTool tool;
    ButtonWatcher watcher;
    // The description has a RadioGroup element but no ButtonType, so the type checked next can
    // come only from that element being there.
    auto button = describedButton(&tool, "<ViewId>r</ViewId><RadioGroup></RadioGroup>"
                                    "<RadioSelectedAction>picked</RadioSelectedAction>");
    EXPECT_EQ(button->getButtonType(), vornik::ButtonRadio);
    viewhosttest::click(button.get(), kIn);
    EXPECT_EQ(log.take(), std::vector<std::string>{"picked"});
    EXPECT_TRUE(watcher.broadcasts.empty());
    // Unlike a button in a named group, this one does not stay down after the click.
    EXPECT_TRUE(button->isUp());
}

TEST(ButtonTest, DisabledButtonsAndDelegatesPerformNoneOfTheButtonsLists)
{
    ActionLog log;
    jovGraphicsTool tool;
    // The description mixes the view's own mouse actions with the button's push list, so the log
    // can tell which of the two layers reacted.
    auto disabled = describedButton(&tool, "<Enabled>False</Enabled><MouseDownAction>view down</MouseDownAction>"
                                      "<MouseUpAction>view up</MouseUpAction><PushAction>push</PushAction>");
    EXPECT_FALSE(disabled->isButtonEnabled());
    viewhosttest::press(disabled.get(), kIn);
    // The press does not lower a disabled button, so there is no state for the release to restore.
    EXPECT_TRUE(disabled->isUp());
    viewhosttest::drag(disabled.get(), kOut);
    viewhosttest::release(disabled.get(), kIn);
    EXPECT_TRUE(disabled->isUp());
    // Of the whole gesture, just the view's press action gets through; neither its release action
    // nor the push list is performed.
    EXPECT_EQ(log.take(), std::vector<std::string>{"view down"});
    // Sent straight to the widget, so no real pointer is needed. Being hot does not depend on
    // being enabled.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(disabled.get(), &enter);
    EXPECT_TRUE(disabled->isHot());

    ButtonWatcher watcher;
    auto delegated = describedButton(&tool, "<ViewId>d</ViewId><PushAction>push</PushAction>", &watcher);
    viewhosttest::click(delegated.get(), kIn);
    EXPECT_EQ(watcher.clicked, std::vector<std::string>{"d"});
    // The delegate takes the place of the lists: it was told of the click, and the described push
    // action was not performed.
    EXPECT_TRUE(log.take().empty());

    // The press and release of a program (simulated push) count as the mouse's.
    delegated->setButtonDelegate(nullptr);
    // The delegate was removed just before, so the button performs its own list again.
    delegated->simulateButtonPush(true, true, false, false);
    EXPECT_EQ(log.take(), std::vector<std::string>{"push"});
}

TEST(ButtonTest, DescriptionSetsTheStartingStateImagesLabelAndLists)
{
    struct Case
    {
        std::string children;
        bool up, enabled, canBeHot;
    };
    // For these three elements "false" in either case shown turns the setting off. Other words
    // such as "no" or "0" do not count as false and leave it at true.
    const std::vector<Case> cases = {
        {"<IsUp>FALSE</IsUp>", false, true, true},
        {"<IsUp>no</IsUp>", true, true, true},
        {"<IsUp>false</IsUp><Enabled>FALSE</Enabled><CanBeHot>false</CanBeHot>", false, false, false},
        {"<Enabled>0</Enabled><CanBeHot>no</CanBeHot>", true, true, true},
    };
    jovGraphicsTool tool;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.children);
        auto button = describedButton(&tool, c.children);
        EXPECT_EQ(button->isUp(), c.up);
        EXPECT_EQ(button->isButtonEnabled(), c.enabled);
        EXPECT_EQ(button->canBeHot(), c.canBeHot);
    }

    auto images = describedButton(&tool, "<UpImage>u</UpImage><DownImage>d</DownImage><DisabledUpImage>du</DisabledUpImage>"
                                    "<DisabledDownImage>dd</DisabledDownImage><HotImage>h</HotImage>"
                                    "<Text>Grow</Text><Justify>Left</Justify>");
    EXPECT_EQ(str(images->getDisabledImage()), "du") << "used when DisabledImage is absent";
    EXPECT_EQ(str(images->getLabel()), "Grow");
    EXPECT_EQ(images->getLabelAlignment(), jovTools::jovAlignLeft);
    // With both elements present, DisabledImage wins over DisabledUpImage.
    auto both = describedButton(&tool, "<DisabledImage>di</DisabledImage><DisabledUpImage>du</DisabledUpImage>");
    EXPECT_EQ(str(both->getDisabledImage()), "di");

    // Which image shows in which state.
    struct Look
    {
        bool enabled, up, hot;
        const char *image;
    };
    // The hot image goes before the up image on an enabled button that is up. Disabled buttons
    // have one image for each state: "du" when up, "dd" when down.
    const Look looks[] = {{true, false, false, "d"}, {true, true, true, "h"},   {true, true, false, "u"},
                          {false, true, false, "du"}, {false, false, false, "dd"}};
    for (const Look &look : looks) {
        // The same button serves all rows, so each row sets all three states; otherwise hot from
        // the second row would carry over.
        images->setEnabled(look.enabled);
        images->setUpState(look.up);
        images->setHot(look.hot);
        EXPECT_EQ(str(images->currentImageName()), look.image);
    }

    // Created before the toggle, because a toggle described as down performs its on actions
    // without any click.
    ActionLog log;
    auto toggle = describedButton(&tool, "<ButtonType>toggle</ButtonType><IsUp>false</IsUp>"
                                    "<ToggleOnAction>on1</ToggleOnAction>");
    // No click follows, yet the log then holds "on1" and "on2" in that order.
    toggle->addAction({"on2", vornik::ActionOrigin::View}, "ToggleOn");
    EXPECT_EQ(log.take(), (std::vector<std::string>{"on1", "on2"}));
    auto push = describedButton(&tool, "");
    // List names match whatever their case, so "PUSH" finds the push list. The unknown name on the
    // next line is dropped without an error, and adding to a push button performs nothing.
    push->addAction({"p", vornik::ActionOrigin::View}, "PUSH");
    push->addAction({"nowhere", vornik::ActionOrigin::View}, "sideways");
    EXPECT_TRUE(log.take().empty());
    EXPECT_EQ(push->getPushActions(), std::vector<jovString>{"p"});

    push->setLabel("Next", "large", jovTools::jovAlignRight);
    push->setLabel("Back", jovString(), jovTools::jovAlignLeft);
    EXPECT_EQ(str(push->getLabel()), "Back");
    EXPECT_EQ(push->getLabelAlignment(), jovTools::jovAlignRight) << "an empty font name keeps the alignment";
    EXPECT_EQ(str(push->getFontName()), "large");
}

TEST(ButtonTest, PaintsItsStateColourUnlessBothUpAndDownImagesAreNamed)
{
    viewhosttest::PictureLab lab;
    lab.add("up.png", 10, 10, Qt::blue);
    lab.add("down.png", 10, 10, Qt::green);
    jovGraphicsTool tool;

    // Colour parts run from 0 to 1, so these are pure red for up and pure blue for down.
    auto plain = describedButton(&tool, "<UpBackgroundColor><R>1</R><G>0</G><B>0</B></UpBackgroundColor>"
                                   "<DownBackgroundColor><R>0</R><G>0</G><B>1</B></DownBackgroundColor>");
    QImage image = viewhosttest::paint(plain.get());
    // Point (2, 2) lies near the corner, clear of a centred 10 by 10 image, and so shows the
    // background.
    EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::red));
    plain->setUpState(false);
    image = viewhosttest::paint(plain.get());
    EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::blue));

    auto oneImage = describedButton(&tool, "<UpImage>up.png</UpImage>");
    // The image covers about x 35 to 44 and y 10 to 19, so (40, 15) reads the picture and (2, 2)
    // what is behind it.
    image = viewhosttest::paint(oneImage.get());
    EXPECT_EQ(image.pixelColor(40, 15), QColor(Qt::blue)) << "the image in the middle";
    EXPECT_EQ(image.pixelColor(2, 2), QColor(229, 229, 229)) << "the up colour behind it";

    auto twoImages = describedButton(&tool, "<UpImage>up.png</UpImage><DownImage>down.png</DownImage>");
    // With both images named, the white that the button is painted onto stays visible around the
    // picture.
    image = viewhosttest::paint(twoImages.get());
    EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::white)) << "no background fill";
    twoImages->setUpState(false);
    image = viewhosttest::paint(twoImages.get());
    EXPECT_EQ(image.pixelColor(40, 15), QColor(Qt::green));

    // The label in the colour the description gives.
    auto label = describedButton(&tool, "<Text>WWWW</Text><Color><R>0</R><G>1</G><B>0</B></Color>");
    image = viewhosttest::paint(label.get());
    bool green = false;
    // Glyph shapes depend on the fonts installed, so the test looks for one strongly green pixel
    // anywhere. The background cannot match: white and light grey have far more red than 60.
    for (int x = 0; x < image.width() && !green; ++x) {
        for (int y = 0; y < image.height() && !green; ++y)
            green = image.pixelColor(x, y).green() > 200 && image.pixelColor(x, y).red() < 60;
    }
    EXPECT_TRUE(green);
}

TEST(ButtonTest, ImagesClearedByALabLoadAndQuittingAreNotPaintedThrough)
{
    viewhosttest::PictureLab lab;
    lab.add("face.png", 10, 10, Qt::blue);
    jovGraphicsTool tool;
    // Both images are named, so the button fills no background and a picture that is not drawn
    // leaves white, which the last check relies on.
    auto button = describedButton(&tool, "<UpImage>face.png</UpImage><DownImage>face.png</DownImage>");
    EXPECT_EQ(viewhosttest::paint(button.get()).pixelColor(40, 15), QColor(Qt::blue));

    // The store deletes its pictures; the file now holds another one.
    tool.clearImages();
    // clearImages has deleted the picture the button painted with, so a pointer kept from that
    // paint must not be used again. The event tells the button to let go of it; the red file then
    // has to be in place before the next paint.
    jovTools::Broadcaster::Broadcast("ImagesCleared", "ALL_MODELS");
    lab.add("face.png", 10, 10, Qt::red);
    EXPECT_EQ(viewhosttest::paint(button.get()).pixelColor(40, 15), QColor(Qt::red));

    tool.clearImages();
    lab.add("face.png", 10, 10, Qt::green);
    EXPECT_EQ(viewhosttest::paint(button.get()).pixelColor(40, 15), QColor(Qt::green))
        << "without the event the cache still notices the store changed";

    // The store and the green file are untouched, so the white below comes from the quitting event
    // alone.
    jovTools::Broadcaster::Broadcast("AppQuitting", "ALL_MODELS");
    EXPECT_EQ(viewhosttest::paint(button.get()).pixelColor(40, 15), QColor(Qt::white)) << "nothing after quitting";
}

} // namespace
