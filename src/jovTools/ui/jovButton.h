#pragma once
// The button of every lab: a drawn view that shows a state image and a label
// over a state-coloured background, follows the mouse through press, drag and
// release, and on a click either performs its own lists of action strings or
// tells a delegate. It is a push button, a toggle button or a radio button;
// radio buttons of one group keep exactly the clicked one down. A click first
// leaves the text field of its window being typed in (its lose-focus handling
// runs once), so what the field shows is applied before the click's actions.
//
// Made by the lab's interface builder for "Button" and "ActionButton"
// elements, and by code: tab views make one toggle button per tab and push
// buttons to add and delete pages, shelves one per item. A button described
// in XML is also a panel: child interface elements inside it become its
// child views.
//
// The description (each element read as its first child of that name, texts
// taken as written):
//   RadioGroup              present, even empty: a radio button of that group
//   ButtonType              "toggle", "radio" (group from RadioNeighbor), else push
//   RadioNeighbor           ViewIds of the other buttons of the group (any number)
//   IsUp, Enabled, CanBeHot only "false" in any case changes the default (true)
//   UpImage, DownImage, DisabledImage (else DisabledUpImage), DisabledDownImage,
//   HotImage                image names of the drawing tool
//   Text, Justify           the label; "l" left, "r" right, else centre
//   Color                   the label's colour (else the tool's text colour)
//   UpBackgroundColor, DownBackgroundColor, DisabledBackgroundColor,
//   HotBackgroundColor      the state colours
//   PushAction, ToggleOnAction, ToggleOffAction, RadioSelectedAction
//                           the action lists (any number each)
// Main thread only.

#include "jovTools/spatial/jovColor.h"
#include "jovTools/text/jovString.h"
#include "jovTools/ui/AbstractInterfacePanel.h"
#include "jovTools/ui/jovGraphicsTool.h"
#include "jovTools/ui/jovView.h"

#include <vector>

namespace vornik {

class Button;

enum ButtonType { ButtonToggle = 0, ButtonPush = 1, ButtonRadio = 2 };

// Told when a button is clicked (released inside after a press while enabled).
class ButtonDelegate
{
public:
    virtual void onButtonClicked(Button *button) = 0;

protected:
    ~ButtonDelegate() = default;
};

class Button : public jovTools::jovView, public AbstractInterfacePanel, public ButtonDelegate
{
public:
    // A button made by code: under the parent with the tool, carrying the id
    // (not entered in the ViewId registry), of the type, telling the delegate
    // (null: the button itself) of clicks.
    Button(jovTools::jovViewable *parent, jovTools::jovGraphicsTool *tool, const jovTools::jovString &id,
           ButtonType type, ButtonDelegate *delegate);
    // A button of the interface description; the delegate is set after the
    // configuration.
    Button(jovTools::jovViewable *parent, jovTools::jovGraphicsTool *tool, ButtonDelegate *delegate,
           jovTools::jovXMLElement *element);
    ~Button() override;

    // The view's settings, the child layout and children, then the button's own.
    void configureWithXML(jovTools::jovXMLElement *element) override;
    // Background, image, label, the background's items and the border.
    void draw() override;
    // "RadioButtonClicked" of the button's group sets its state; every other
    // event goes on to the view.
    void listen(ListenerEvent event, void *source) override;

    void onMouseDown(jovTools::jovPosition p, bool shift, bool control, jovTools::jovView *view) override;
    void onMouseUp(jovTools::jovPosition p, bool shift, bool control, jovTools::jovView *view) override;
    void onMouseDrag(jovTools::jovPosition p, bool shift, bool control, jovTools::jovView *view) override;
    void onMouseEnter() override;
    void onMouseLeave() override;

    // true: up (released, off, not selected); false: down.
    virtual void setUpState(bool up);
    // A disabled button ignores the mouse and shows its disabled look; as the
    // view's renderer switch it leaves the renderers alone.
    void setEnabled(bool enabled) override;
    // The click: the list for the type and state (a radio button then tells
    // its group). The argument is not used.
    void onButtonClicked(Button *button) override;

    // Stores the five image names. With resize and a known up image the
    // button takes the image's size at its parent's origin; a known hot image
    // lets it be hot. Transparent when both up and down images are named.
    void setImages(const jovTools::jovString &up, const jovTools::jovString &down,
                   const jovTools::jovString &disabled, const jovTools::jovString &disabledDown,
                   const jovTools::jovString &hot, bool resize);
    // The text; a non-empty font name becomes the font, and the alignment the
    // label's alignment (an empty font name leaves both).
    void setLabel(const jovTools::jovString &text, const jovTools::jovString &fontName,
                  jovTools::jovAlignment alignment);
    // Ignores whether the button can be hot.
    void setHot(bool hot);
    // False also ends a hot look.
    void setCanBeHot(bool canBeHot)
    {
        mCanBeHot = canBeHot;
        if (!canBeHot)
            mHot = false;
    }
    // Null: the button itself.
    void setButtonDelegate(ButtonDelegate *delegate);
    // A press and/or a release at the centre.
    void simulateButtonPush(bool down, bool up, bool shift, bool control);
    // Appends to "push", "toggleon", "toggleoff" or "radioselected" (any
    // case), then performs what the current state stands for: a toggle button
    // its whole on or off list, a radio button that is down its list. An
    // action a page handed over is performed as the page's whenever the
    // button performs it, whoever clicks.
    void addAction(const vornik::KeptAction &action, const jovTools::jovString &listName);
    void clearActions();
    // The button's ViewId and every "RadioNeighbor", sorted and joined.
    jovTools::jovString getRadioNeighborGroup(jovTools::jovXMLElement *element);

    bool isUp() const { return mUp; }
    bool isButtonEnabled() const { return mEnabled; }
    bool isHot() const { return mHot; }
    bool canBeHot() const { return mCanBeHot; }
    ButtonType getButtonType() const { return mType; }
    const jovTools::jovString &getRadioGroup() const { return mRadioGroup; }
    const jovTools::jovString &getLabel() const { return mLabel; }
    jovTools::jovAlignment getLabelAlignment() const { return mLabelAlignment; }
    ButtonDelegate *getButtonDelegate() const { return mDelegate; }
    std::vector<jovTools::jovString> getPushActions() const { return mPushActions.texts(); }
    std::vector<jovTools::jovString> getToggleOnActions() const { return mToggleOnActions.texts(); }
    std::vector<jovTools::jovString> getToggleOffActions() const { return mToggleOffActions.texts(); }
    std::vector<jovTools::jovString> getRadioSelectedActions() const { return mRadioSelectedActions.texts(); }
    const jovTools::jovString &getUpImage() const { return mUpImage; }
    const jovTools::jovString &getDownImage() const { return mDownImage; }
    const jovTools::jovString &getDisabledImage() const { return mDisabledImage; }
    const jovTools::jovString &getDisabledDownImage() const { return mDisabledDownImage; }
    const jovTools::jovString &getHotImage() const { return mHotImage; }
    void setBackgroundColors(const jovTools::jovColor &up, const jovTools::jovColor &down,
                             const jovTools::jovColor &disabled, const jovTools::jovColor &hot);
    // The colour the background has in the current state.
    jovTools::jovColor currentBackgroundColor() const;
    // The image name drawn in the current state; empty for none.
    jovTools::jovString currentImageName() const;

private:
    // One action list: each text with who handed it over.
    struct ActionList
    {
        std::vector<vornik::KeptAction> kept;
        std::vector<jovTools::jovString> texts() const;
    };

    void setDefaults();
    bool inside(const jovTools::jovPosition &p);
    // Tells the delegate, else performs the button's own lists.
    void reportClick();
    // Performs each string in order for the bound model.
    void doActions(const ActionList &actions);

    ActionList mPushActions;
    ActionList mToggleOnActions;
    ActionList mToggleOffActions;
    ActionList mRadioSelectedActions;
    bool mUp = true;
    bool mUpAtPress = true;
    bool mEnabled = true;
    bool mHot = false;
    bool mCanBeHot = true;
    ButtonType mType = ButtonPush;
    jovTools::jovString mRadioGroup;
    jovTools::jovString mLabel;
    jovTools::jovString mUpImage;
    jovTools::jovString mDownImage;
    jovTools::jovString mDisabledImage;
    jovTools::jovString mDisabledDownImage;
    jovTools::jovString mHotImage;
    jovTools::jovAlignment mLabelAlignment = jovTools::jovAlignCenter;
    int mLabelMargin = 3;
    // A negative red: the drawing tool's text colour.
    jovTools::jovColor mLabelColor{-1.0f, 0.0f, 0.0f, 1.0f};
    ButtonDelegate *mDelegate = nullptr;
    jovTools::jovColor mUpBackground{0.9f, 0.9f, 0.9f, 1.0f};
    jovTools::jovColor mDownBackground{0.5f, 0.5f, 0.5f, 1.0f};
    jovTools::jovColor mDisabledBackground{0.75f, 0.75f, 0.75f, 1.0f};
    jovTools::jovColor mHotBackground{0.9f, 0.5f, 0.5f, 1.0f};
};

} // namespace vornik
