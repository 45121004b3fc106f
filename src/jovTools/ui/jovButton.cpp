/*
 * A push, toggle or radio button that turns mouse events into up and down states and runs lists of
 * actions on a click. A press changes the state, and a release inside the button reports the click
 * to the delegate or, without one, to the button itself, which runs the actions for its type.
 * Radio buttons of one group coordinate through a broadcast event: the button it names goes down
 * and the others go up. Painting picks colour and image from the enabled, up and hot flags.
 * Actions may delete the button, so code that goes on after running them checks a guarded pointer
 * first.
 */
#include "jovTools/ui/jovButton.h"

#include "jovTools/ui/jovBackgroundRenderer.h"
#include "jovTools/ui/jovElementReading.h"
#include "jovTools/ui/jovTextEdit.h"
#include "jovTools/xml/jovXMLElement.h"

#include <QPointer>

#include <algorithm>

namespace vornik {

using jovTools::jovColor;
using jovTools::jovPosition;
using jovTools::jovRect;
using jovTools::jovString;
using jovTools::jovXMLElement;
using jovTools::elementreading::firstChild;

namespace {

// Only "false", in any case, switches off.
bool buttonSaysFalse(const jovXMLElement *element)
{
    return element && element->getValue(false).ToLower() == "false";
}

void readButtonColor(const jovXMLElement *parent, const char *name, jovColor *color)
{
    jovColor::read(firstChild(parent, name), color);
}

} // namespace

Button::Button(jovTools::jovViewable *parent, jovTools::jovGraphicsTool *tool, const jovString &id, ButtonType type,
               ButtonDelegate *delegate)
    : jovView(parent, tool, true), AbstractInterfacePanel(this, nullptr), ButtonDelegate()
{
    addViewableType("Button");
    setViewIdUnregistered(id);
    mType = type;
    mDelegate = delegate;
    setDefaults();
    show();
}

Button::Button(jovTools::jovViewable *parent, jovTools::jovGraphicsTool *tool, ButtonDelegate *delegate,
               jovXMLElement *element)
    : jovView(parent, tool, true), AbstractInterfacePanel(this, nullptr), ButtonDelegate()
{
    addViewableType("Button");
    setDefaults();
    // Within a constructor this runs Button's own version, even if a derived class overrides it.
    // The defaults are set first so that the description can change them.
    configureWithXML(element);
    mDelegate = delegate;
}

Button::~Button() = default;

void Button::setDefaults()
{
    getBackgroundRenderer()->opaque = true;
    setBorder(false);
    // StrongFocus lets the button take the keyboard focus by Tab as well as by a click.
    setFocusPolicy(Qt::StrongFocus);
}

// ---------------------------------------------------------------------------
// configuration

void Button::configureWithXML(jovXMLElement *element)
{
    // The base view is configured even for a null element; the rest needs one.
    jovView::configureWithXML(element);
    if (!element)
        return;
    AbstractInterfacePanel::configureWithXML(element);

    // A "RadioGroup" makes the button a radio button whatever "ButtonType" says. Without either,
    // or with an unknown type, it becomes a push button, replacing the type it had.
    if (jovXMLElement *group = firstChild(element, "RadioGroup")) {
        mType = ButtonRadio;
        mRadioGroup = group->getValue(false);
    } else {
        const jovString type = element->getChildValue("ButtonType").ToLower();
        if (type == "toggle") {
            mType = ButtonToggle;
        } else if (type == "radio") {
            mType = ButtonRadio;
            mRadioGroup = getRadioNeighborGroup(element);
        } else {
            mType = ButtonPush;
        }
    }

    // These keys act only on "false", so configuring again with other values does not raise,
    // enable or reset anything. Starting down runs no actions.
    if (buttonSaysFalse(firstChild(element, "IsUp")))
        setUpState(false);
    if (buttonSaysFalse(firstChild(element, "Enabled")))
        mEnabled = false;
    if (buttonSaysFalse(firstChild(element, "CanBeHot"))) {
        mCanBeHot = false;
        // Cleared too, so a button that is hot right now is not left painted that way.
        mHot = false;
    }

    jovXMLElement *disabled = firstChild(element, "DisabledImage");
    // The second name is looked at only if "DisabledImage" is absent; a present but empty one
    // still wins.
    if (!disabled)
        disabled = firstChild(element, "DisabledUpImage");
    // All five names are replaced. Resizing is off, so the up image does not override the size the
    // button already has.
    setImages(element->getChildValue("UpImage"), element->getChildValue("DownImage"),
              disabled ? disabled->getValue(false) : jovString(), element->getChildValue("DisabledDownImage"),
              element->getChildValue("HotImage"), false);

    if (jovXMLElement *text = firstChild(element, "Text"))
        mLabel = text->getValue(false);
    if (jovXMLElement *justify = firstChild(element, "Justify")) {
        const char letter = justify->getValue(false).ToLower().GetChar(0);
        mLabelAlignment = letter == 'l' ? jovTools::jovAlignLeft
                                        : (letter == 'r' ? jovTools::jovAlignRight : jovTools::jovAlignCenter);
    }
    readButtonColor(element, "Color", &mLabelColor);
    readButtonColor(element, "UpBackgroundColor", &mUpBackground);
    readButtonColor(element, "DownBackgroundColor", &mDownBackground);
    readButtonColor(element, "DisabledBackgroundColor", &mDisabledBackground);
    readButtonColor(element, "HotBackgroundColor", &mHotBackground);

    const std::pair<const char *, ActionList *> lists[] = {
        {"PushAction", &mPushActions},
        {"ToggleOnAction", &mToggleOnActions},
        {"ToggleOffAction", &mToggleOffActions},
        {"RadioSelectedAction", &mRadioSelectedActions},
    };
    for (const auto &list : lists) {
        // Actions are appended in element order to what the lists already hold.
        for (jovXMLElement *action : element->getChildren(jovString(list.first)))
            list.second->kept.emplace_back(action->getValue(false), descriptionGiver());
    }

    // Only a button with a group needs the event. Two radio buttons affect each other just when
    // their group names are equal.
    if (!mRadioGroup.IsEmpty())
        registerAsListener("RadioButtonClicked", "ALL_MODELS");
}

// Builds a group name that the neighbours can work out independently: own id plus the listed ids,
// sorted and joined. Button "b" listing "c" and "a" gets "abc", as does "a" listing "b" and "c".
// This needs each button to list all the others and its own id to be set beforehand.
jovString Button::getRadioNeighborGroup(jovXMLElement *element)
{
    std::vector<jovString> ids{getViewId()};
    if (element) {
        for (jovXMLElement *neighbour : element->getChildren(jovString("RadioNeighbor")))
            ids.push_back(neighbour->getValue(false));
    }
    // By character code.
    std::sort(ids.begin(), ids.end());
    jovString group;
    for (const jovString &id : ids)
        group += id;
    return group;
}

// ---------------------------------------------------------------------------
// settings

void Button::setImages(const jovString &up, const jovString &down, const jovString &disabled,
                       const jovString &disabledDown, const jovString &hot, bool resize)
{
    mUpImage = up;
    mDownImage = down;
    mDisabledImage = disabled;
    mDisabledDownImage = disabledDown;
    mHotImage = hot;
    jovTools::jovGraphicsTool *tool = getDrawTool();
    // Without a tool, or when the up image is not found, the size stays as it is.
    if (resize && tool && !up.IsEmpty()) {
        if (QImage *image = tool->getImage(up))
            setRect(jovRect(0.0f, float(image->width()), 0.0f, float(image->height())));
    }
    if (tool && !hot.IsEmpty() && tool->getImage(hot))
        mCanBeHot = true;
    // With both an up and a down image the pictures stand in for the fill. If one is missing the
    // colour fill stays on, so that state still has something to show.
    getBackgroundRenderer()->opaque = up.IsEmpty() || down.IsEmpty();
}

void Button::setLabel(const jovString &text, const jovString &fontName, jovTools::jovAlignment alignment)
{
    mLabel = text;
    // An empty font name leaves the alignment unchanged as well as the font; the alignment
    // argument counts only together with a font.
    if (!fontName.IsEmpty()) {
        setViewableFont(fontName);
        mLabelAlignment = alignment;
    }
    updateViewable();
}

void Button::setEnabled(bool enabled)
{
    mEnabled = enabled;
    updateViewable();
}

// Changes the look only: no actions run and nothing is broadcast, which lets listen and the mouse
// handlers call it freely.
void Button::setUpState(bool up)
{
    mUp = up;
    updateViewable();
}

void Button::setHot(bool hot)
{
    mHot = hot;
    updateViewable();
}

void Button::setButtonDelegate(ButtonDelegate *delegate)
{
    mDelegate = delegate;
}

void Button::setBackgroundColors(const jovColor &up, const jovColor &down, const jovColor &disabled,
                                 const jovColor &hot)
{
    mUpBackground = up;
    mDownBackground = down;
    mDisabledBackground = disabled;
    mHotBackground = hot;
    updateViewable();
}

// ---------------------------------------------------------------------------
// actions

std::vector<jovString> Button::ActionList::texts() const
{
    std::vector<jovString> list;
    for (const vornik::KeptAction &action : kept)
        list.push_back(action.text());
    return list;
}

void Button::addAction(const vornik::KeptAction &action, const jovString &listName)
{
    const jovString name = listName.ToLower();
    if (name == "push")
        mPushActions.kept.push_back(action);
    else if (name == "toggleon")
        mToggleOnActions.kept.push_back(action);
    else if (name == "toggleoff")
        mToggleOffActions.kept.push_back(action);
    else if (name == "radioselected")
        mRadioSelectedActions.kept.push_back(action);

    // The whole list for the current state runs at once, not just the new action, so a toggle that
    // is already down runs its toggle-on actions here. A push button waits for a click. This comes
    // last because an action may delete the button.
    if (mType == ButtonToggle)
        doActions(mUp ? mToggleOffActions : mToggleOnActions);
    else if (mType == ButtonRadio && !mUp)
        doActions(mRadioSelectedActions);
}

void Button::clearActions()
{
    // A doActions call in progress works on its own copy and still finishes the actions it started
    // with.
    mPushActions.kept.clear();
    mToggleOnActions.kept.clear();
    mToggleOffActions.kept.clear();
    mRadioSelectedActions.kept.clear();
}

void Button::doActions(const ActionList &actions)
{
    // The pointer becomes null when the button is destroyed, and the remaining actions are then
    // dropped, since performAction needs a live button.
    QPointer<Button> alive(this);
    // A copy: an action may change the button's lists, or delete it.
    const ActionList copy = actions;
    for (const vornik::KeptAction &action : copy.kept) {
        if (!alive)
            return;
        performAction(action);
    }
}

// The button's own click handling, used when no other delegate is set. The argument is ignored.
void Button::onButtonClicked(Button *)
{
    QPointer<Button> alive(this);
    switch (mType) {
    case ButtonPush:
        doActions(mPushActions);
        break;
    case ButtonToggle:
        // The press has already flipped mUp, so a button that was up is down by now and runs the
        // toggle-on list.
        doActions(mUp ? mToggleOffActions : mToggleOnActions);
        break;
    case ButtonRadio:
        doActions(mRadioSelectedActions);
        // The actions may have deleted the button, and the group and id are read from it. The
        // broadcast comes after them, so they run before the group's buttons change state.
        if (alive && !mRadioGroup.IsEmpty())
            broadcast("RadioButtonClicked", "ALL_MODELS",
                      ListenerEventArgs{{"selectedButton", getViewId()}, {"radioGroup", mRadioGroup}});
        break;
    }
}

void Button::reportClick()
{
    // With a delegate set, the button's own lists do not run and the radio event is not sent,
    // unless the delegate sees to it.
    if (mDelegate)
        mDelegate->onButtonClicked(this);
    else
        onButtonClicked(this);
}

void Button::listen(ListenerEvent event, void *source)
{
    if (event.isEvent("RadioButtonClicked")) {
        // Down means selected: the button whose id is in the event goes down, the others of the
        // group go up. Radio events of other groups change nothing and are not passed on to the
        // view.
        if (!mRadioGroup.IsEmpty() && event.getArgumentValueForKey("radioGroup") == mRadioGroup)
            setUpState(!(event.getArgumentValueForKey("selectedButton") == getViewId()));
        return;
    }
    // Cleared images and quitting reach the view like any other event.
    jovView::listen(event, source);
}

// ---------------------------------------------------------------------------
// the mouse

bool Button::inside(const jovPosition &p)
{
    const jovRect client = getClientRect();
    // The right and bottom edges are excluded: with a width of 100, x = 99 is inside and x = 100
    // is not.
    return p.x >= 0.0f && p.y >= 0.0f && p.x < client.width() && p.y < client.height();
}

void Button::onMouseDown(jovPosition p, bool shift, bool control, jovTools::jovView *view)
{
    QPointer<Button> alive(this);
    jovView::onMouseDown(p, shift, control, view);
    // The view's handler may have destroyed the button, so the pointer is tested before any member
    // is read.
    if (!alive || !mEnabled)
        return;
    // Kept so that a radio button can return to this state when the pointer is dragged or released
    // outside.
    mUpAtPress = mUp;
    if (mType == ButtonToggle)
        setUpState(!mUp);
    else
        setUpState(false);
}

void Button::onMouseDrag(jovPosition p, bool, bool, jovTools::jovView *)
{
    if (!mEnabled)
        return;
    const bool in = inside(p);
    // A push button follows the pointer, down inside and up outside. A toggle keeps the state the
    // press gave it.
    if (mType == ButtonPush)
        setUpState(!in);
    else if (mType == ButtonRadio)
        setUpState(in ? true : mUpAtPress);
}

void Button::onMouseUp(jovPosition p, bool, bool, jovTools::jovView *)
{
    if (!mEnabled)
        return;
    const bool in = inside(p);
    // Set before the actions run, so they find a push button up again. The repaint is left to the
    // end of the method.
    if (mType == ButtonPush)
        mUp = true;
    else if (mType == ButtonRadio)
        mUp = in ? true : mUpAtPress;
    QPointer<Button> alive(this);
    if (in) {
        // A field of this window being typed in is left first, as a click
        // that takes the focus leaves it, so the click's actions see what the
        // field shows.
        if (jovTools::jovTextEdit *edit = jovTools::jovTextEdit::editBeingTypedIn(window()))
            edit->leaveField();
        // Leaving the field can itself run code that destroys the button, so the pointer is tested
        // again after it.
        if (alive)
            reportClick();
    }
    if (alive)
        updateViewable();
}

void Button::onMouseEnter()
{
    // Entering may set the flag on a disabled button too; the colour and image choice tests the
    // enabled flag first, so it does not show.
    if (mCanBeHot)
        mHot = true;
    updateViewable();
}

void Button::onMouseLeave()
{
    mHot = false;
    updateViewable();
}

// Sends a press, a release or both through the real handlers, so a disabled button ignores them. A
// release alone still clicks, with the state as it stands.
void Button::simulateButtonPush(bool down, bool up, bool shift, bool control)
{
    // The centre makes the release count as inside. For an empty client rectangle no point does,
    // so nothing is clicked.
    const jovPosition centre = getClientRect().center();
    QPointer<Button> alive(this);
    if (down)
        onMouseDown(centre, shift, control, nullptr);
    if (up && alive)
        onMouseUp(centre, shift, control, nullptr);
}

// ---------------------------------------------------------------------------
// drawing

jovColor Button::currentBackgroundColor() const
{
    // Disabled comes before down, and down before hot, so the hot colour shows only on an enabled
    // button that is up.
    if (!mEnabled)
        return mDisabledBackground;
    if (!mUp)
        return mDownBackground;
    return mHot ? mHotBackground : mUpBackground;
}

jovString Button::currentImageName() const
{
    if (mEnabled) {
        if (!mUp)
            return mDownImage;
        if (mHot && !mHotImage.IsEmpty())
            return mHotImage;
        return mUpImage;
    }
    if (mUp)
        return mDisabledImage.IsEmpty() ? mUpImage : mDisabledImage;
    // The first name that is set wins, from the most specific to the plain down image. The up
    // image is not used for a down button; with none of the three set, no image is drawn.
    for (const jovString *name : {&mDisabledDownImage, &mDisabledImage, &mDownImage}) {
        if (!name->IsEmpty())
            return *name;
    }
    return jovString();
}

void Button::draw()
{
    jovTools::jovGraphicsTool *tool = getDrawTool();
    if (!tool)
        return;
    jovTools::jovBackgroundRenderer *background = getBackgroundRenderer();
    const jovColor colour = currentBackgroundColor();
    // Keeps the background's stored colour in step with the state that is painted. The fill is
    // done here, not by the background's own draw, so a gradient set there is not used.
    background->setBackgroundColor(colour);
    const jovRect rect = getRect();
    if (background->opaque) {
        tool->setForeground(colour);
        tool->fillRect(jovRect(0.0f, rect.width(), 0.0f, rect.height()), 0.0f);
    }

    jovPosition centre = getClientRect().center();
    const jovString image = currentImageName();
    // Through the view's own cache, which forgets what the store deleted.
    if (!image.IsEmpty())
        tool->drawImage(centre, image, this);

    // The label goes over the image, and centre may be moved only now that the image is drawn.
    // With a margin of 5 and a width of 100, a right-aligned label ends at x = 95.
    if (!mLabel.IsEmpty()) {
        if (mLabelAlignment == jovTools::jovAlignLeft)
            centre.x = float(mLabelMargin);
        else if (mLabelAlignment == jovTools::jovAlignRight)
            centre.x = rect.width() - float(mLabelMargin);
        // A negative red marks a label colour that was not set, and null is passed in its place.
        tool->drawText(mLabel, centre, getFontName(), mLabelAlignment, jovTools::jovAlignCenter, false,
                       mLabelColor.red < 0.0f ? nullptr : &mLabelColor);
    }

    background->drawTextAndImages();

    if (getBorder()) {
        tool->setForeground(jovColor(0.0f, 0.0f, 0.0f, 1.0f));
        // Drawn last so nothing covers it. The edges lie one pixel in, at 99 for a width of 100,
        // because a line at 100 would fall outside the button.
        tool->drawRect(jovRect(0.0f, rect.width() - 1.0f, 0.0f, rect.height() - 1.0f), 0.0f);
    }
}

} // namespace vornik
