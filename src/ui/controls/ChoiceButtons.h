#pragma once
// The two choice controls of a lab, on the toolkit's choice-button model
// (jovChoiceButton: items, current choice, item and always actions, menu
// mode, data holder under the ViewId):
//  - ImageChoiceButton ("ActionImageChoiceButton", "ImageChoiceButton"): a
//    picture button showing the current item's pictures; a press opens a
//    column of pop-up picture buttons, one per item, over the lab's main
//    panel above and below the button; choosing one selects that item and
//    performs its actions. A click anywhere else (on the cover laid over the
//    main panel) closes the column.
//  - TextChoiceButton ("ActionChoiceButton", "ChoiceButton",
//    "TextChoiceButton"): a drop-down list with one entry per item.
//
// Image choice button description: the button's settings, the choice
// settings, "Enabled", "PopupDirection" (first letter u up, d down, else
// around) and "ShowSelectionInPopups" (only for up or down). Text choice
// button: the common viewable settings, the choice settings, "Css" (default:
// the data holder "ComboBoxCss") and "Enabled".
//
// Without a viewable "MainPanel" the pop-ups go into the button's own window.
// Both save as "TextChoiceButton" (nothing of their own).
// Main thread only.

#include "jovTools/ui/jovButton.h"
#include "jovTools/ui/jovChoiceButton.h"
#include "jovTools/ui/jovViewCover.h"

#include <QComboBox>
#include <QPointer>

#include <map>

namespace vornik {

class ImageChoiceButton : public Button, public jovTools::jovChoiceButton, public jovTools::jovViewCoverResponder
{
public:
    enum PopupDirection { PopupUp, PopupDown, PopupAround };
    enum PopupLayout { AllAbove, AllBelow, Split };

    // A push button with the id telling itself of clicks; picks go to the
    // delegate (itself when null); registered as a data holder under a
    // non-empty id.
    ImageChoiceButton(jovTools::jovViewable *parent, jovTools::jovGraphicsTool *tool,
                      jovTools::jovChoiceButtonDelegate *delegate, const jovTools::jovString &id);
    ~ImageChoiceButton() override;

    void configureWithXML(jovTools::jovXMLElement *element) override;
    void listen(ListenerEvent event, void *source) override;
    void onMouseDown(jovTools::jovPosition p, bool shift, bool control, jovTools::jovView *view) override;
    void onMouseUp(jovTools::jovPosition p, bool shift, bool control, jovTools::jovView *view) override;
    void onMouseDrag(jovTools::jovPosition p, bool shift, bool control, jovTools::jovView *view) override;
    // For the button itself and for every pop-up.
    void onButtonClicked(Button *button) override;
    jovTools::jovString getSpeakableText(bool *ready) override;
    jovTools::jovString getViewableSaveType() override;
    void saveViewableSubclassData(jovTools::jovXMLElement *element, jovTools::jovSavedImages *images) override;

    // The choice button's look.
    int getCurrentIndex() override;
    void updateChoiceUI(int index) override;
    void clearChoiceItems() override;
    jovTools::jovString getChoiceButtonId() override;
    void performChoiceButtonAction(jovTools::jovString action) override;
    jovTools::jovChoiceButtonItem *getCurrentChoice() override;
    // The base, then one pop-up per item (an alert names each missing picture).
    void setChoiceItems(const jovTools::jovChoiceButtonItems *items, const jovTools::jovString &selection) override;
    void onViewCoverClicked() override;

    // The pop-up of the item; null when its picture is unknown.
    Button *createPopUpButtonForItem(const jovTools::jovChoiceButtonItem &item);
    PopupLayout checkPopUpPositions();
    void showPopups();
    void hidePopups();

    bool popupsShown() const { return mPopupsShown; }
    PopupDirection getPopupDirection() const { return mDirection; }
    bool showsSelectionInPopups() const { return mShowSelection; }
    // The pop-up under the up-image name; null when none.
    Button *getPopup(const jovTools::jovString &upImage) const;
    // The view the column is placed in: "MainPanel", else the button's window.
    jovTools::jovView *popupFrame() const;

private:
    int pictureHeight(const jovTools::jovString &name);

    bool mShowSelection = false;
    bool mPopupsShown = false;
    bool mOpenedByPress = false;
    PopupDirection mDirection = PopupAround;
    QPointer<Button> mHotPopup;
    std::map<jovTools::jovString, QPointer<Button>> mPopups;
};

class TextChoiceButton : public QComboBox, public jovTools::jovViewable, public jovTools::jovChoiceButton
{
public:
    TextChoiceButton(jovTools::jovViewable *parent, jovTools::jovGraphicsTool *tool,
                     jovTools::jovChoiceButtonDelegate *delegate, const jovTools::jovString &id);
    ~TextChoiceButton() override;

    void configureWithXML(jovTools::jovXMLElement *element) override;
    jovTools::jovString getViewableSaveType() override;
    void saveViewableSubclassData(jovTools::jovXMLElement *element, jovTools::jovSavedImages *images) override;
    jovTools::jovString getSpeakableText(bool *ready) override;

    int getCurrentIndex() override;
    void updateChoiceUI(int index) override;
    void clearChoiceItems() override;
    jovTools::jovString getChoiceButtonId() override;
    void performChoiceButtonAction(jovTools::jovString action) override;
    jovTools::jovChoiceButtonItem *getCurrentChoice() override;
    // The base, then one entry per item (text, value); the start item is
    // selected, else the first entry shows.
    void setChoiceItems(const jovTools::jovChoiceButtonItems *items, const jovTools::jovString &selection) override;

    // The named font of the drawing tool for the list.
    virtual void setFont(const jovTools::jovString &fontName);
    // A user's activation of an entry (also of the one shown).
    void onTextChoiceChanged(int index);
    void setEnabled(bool enabled);
    // Appends one entry and item: the item's picture when the drawing tool
    // has it, else its text.
    void addItem(const jovTools::jovChoiceButtonItem &item);
    QSize getIdealSize() const;
};

} // namespace vornik
