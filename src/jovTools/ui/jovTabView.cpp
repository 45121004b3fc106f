/*
 * Shows one page at a time beside a strip of tab buttons, and lets the user add pages from
 * templates, rename them and delete them. Pages, tab buttons and delete buttons lie in three lists
 * matched by index, so adding or deleting a page must change all three at the same place. setRect
 * divides the view into strip and page area, and layoutTabButtons places the buttons in that strip
 * whenever the size or the number of tabs changes. activateTab decides which page is visible and
 * which button is pressed; clicks, new pages and deletions of the shown page lead to it. Prompts
 * run an event loop, so code after one checks again what it still relies on.
 */
#include "jovTools/ui/jovTabView.h"

#include "jovTools/base/jovPrompt.h"
#include "jovTools/ui/jovElementReading.h"
#include "jovTools/ui/jovGraphicsTool.h"
#include "jovTools/ui/jovTextEdit.h"
#include "jovTools/xml/jovXMLElement.h"

#include <QImage>
#include <QPointer>

#include <algorithm>

namespace jovTools {

using namespace elementreading;
using vornik::Button;

// Shared by all tab views and only counted up, so a number is not used again after its tab is
// deleted. It serves as the tab button's id and as part of generated page ids and labels.
int jovTabView::sButtonId = 0;

namespace {

// True exactly when the text begins with "t" or "T".
bool tabBool(const jovXMLElement *element)
{
    const char c = element->getValue(false).GetChar(0);
    return c == 't' || c == 'T';
}

int tabInt(const jovXMLElement *element)
{
    return int(element->getValue(false).ToLong());
}

// Cuts towards zero, so 33.9 becomes 33 and -2.7 becomes -2; the layout relies on it to keep sizes
// and places at whole numbers.
int tabTruncated(float value)
{
    return static_cast<int>(value);
}

// The first child that is an element and not a comment.
jovXMLElement *tabTemplateChild(const jovXMLElement *element)
{
    for (jovXMLElement *child : element->getAllChildren()) {
        if (!child->getName().StartsWith("!--"))
            return child;
    }
    // A template that is empty or holds only comments gives null, and readTabSettings then skips
    // it.
    return nullptr;
}

// Takes the viewable's id out of the registry when the entry names it (and
// leaves another viewable's entry alone).
void dropTabRegistration(jovViewable *viewable)
{
    // The id is looked up first because another viewable may have been registered under it since;
    // clearing it blindly would make that one unreachable by its id.
    if (jovViewable::getViewableForId(viewable->getViewId()) == viewable)
        jovViewable::registerViewable(jovString(), viewable, false);
}

} // namespace

jovTabView::jovTabView(jovViewable *parent, jovGraphicsTool *tool, jovXMLElement *element)
    : jovView(parent, tool, false), vornik::ButtonDelegate()
{
    // During construction the call below reaches this class's version, not an override in a
    // subclass, so a subclass has to read its own settings itself.
    addViewableType("TabView");
    configureWithXML(element);
}

jovTabView::~jovTabView() = default;

// ---------------------------------------------------------------------------
// configuration

void jovTabView::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    // The tab settings are read before the base class sees the element, so that any rectangle set
    // from then on is divided with the configured sizes and not with the defaults.
    readTabSettings(element);
    jovView::configureWithXML(element);
}

// A missing element generally leaves its field as it was. The exceptions are the off image, which
// falls back to the on image, and the add button, which is wanted unless the element says
// otherwise. Some steps depend on earlier ones: image size after tab size, and the add button
// last, once templates and text tip are known.
void jovTabView::readTabSettings(jovXMLElement *element)
{
    if (jovXMLElement *e = firstChild(element, "TabPlacement")) {
        switch (firstLetter(e)) {
        case 't':
            mTabPlacement = TabsTop;
            break;
        case 'b':
            mTabPlacement = TabsBottom;
            break;
        case 'l':
            mTabPlacement = TabsLeft;
            break;
        case 'r':
            mTabPlacement = TabsRight;
            break;
        default:
            break;
        }
    }
    if (jovXMLElement *e = firstChild(element, "TabHeight"))
        mTabHeight = tabInt(e);
    if (jovXMLElement *e = firstChild(element, "TabWidth"))
        mTabWidth = tabInt(e);
    if (jovXMLElement *e = firstChild(element, "TabPad"))
        mTabPad = tabInt(e);
    if (jovXMLElement *e = firstChild(element, "TabFont"))
        mTabFont = e->getValue(false);
    if (jovXMLElement *e = firstChild(element, "TabJustify")) {
        const char letter = firstLetter(e);
        // Any letter other than l or r centres the label, whereas an unknown placement letter
        // above keeps the placement.
        mTabJustify = letter == 'l' ? jovAlignLeft : (letter == 'r' ? jovAlignRight : jovAlignCenter);
    }
    if (jovXMLElement *e = firstChild(element, "TabLimit"))
        mTabLimit = tabInt(e);
    if (jovXMLElement *e = firstChild(element, "DeleteButtonOnTabs"))
        mDeleteButtonsOnTabs = tabBool(e);
    jovColor::read(firstChild(element, "TabOnColor"), &mTabOnColor);
    jovColor::read(firstChild(element, "TabOffColor"), &mTabOffColor);
    jovColor::read(firstChild(element, "TabHotColor"), &mTabHotColor);

    jovGraphicsTool *tool = getDrawTool();
    if (jovXMLElement *e = firstChild(element, "TabOnImage")) {
        const jovString name = e->getValue(false);
        // The name is kept only when the tool already holds the picture, and addTab chooses
        // pictures or colours by that name. The picture's size overrides the elements read above:
        // with TabWidth 80 and a picture 120 by 30, the tab width becomes 120 and the height 30.
        if (QImage *image = tool && !name.IsEmpty() ? tool->getImage(name) : nullptr) {
            mTabOnImage = name;
            mTabWidth = image->width();
            mTabHeight = image->height();
        }
    }
    if (jovXMLElement *e = firstChild(element, "TabOffImage"))
        mTabOffImage = e->getValue(false);
    else
        mTabOffImage = mTabOnImage;
    if (jovXMLElement *e = firstChild(element, "TabHotImage"))
        mTabHotImage = e->getValue(false);
    if (jovXMLElement *e = firstChild(element, "TabLabelPrefix"))
        mLabelPrefix = e->getValue(false);

    for (jovXMLElement *viewTemplate : element->getChildren(jovString("ViewTemplate"))) {
        jovXMLElement *description = tabTemplateChild(viewTemplate);
        if (!description)
            continue;
        const jovString name = viewTemplate->getAttributeValue("id");
        // A copy is kept because templates are used long after the configuration element has been
        // read. A later template with the same id replaces the earlier description.
        mTemplates[name].reset(jovXMLElement::clone(description));
        // Names are also listed in document order, since the first one is the type used when there
        // is no choice to offer.
        mTemplateNames.push_back(name);
    }

    jovXMLElement *showAdd = firstChild(element, "ShowAddButton");
    const bool wantAddButton = !showAdd || tabBool(showAdd);
    if (jovXMLElement *e = firstChild(element, "AddButtonTextTip"))
        mAddButtonTextTip = e->getValue(false);
    if (jovXMLElement *e = firstChild(element, "CanDeleteTabs"))
        mCanDeleteTabs = tabBool(e);
    if (jovXMLElement *e = firstChild(element, "ActiveTabTextEdit"))
        mActiveTabTextEditId = e->getValue(false);
    // Without a template there is nothing the button could add. The test for an existing button
    // keeps a second configuration from making another one.
    if (wantAddButton && !mTemplates.empty() && !mAddButton)
        makeAddButton(element);
}

// Makes the button in one of two styles. With AddButtonOnImage the found picture sets the button's
// size, and off and hot pictures that are not named fall back to it; the width and height elements
// are then not read. Without that element it is a coloured "+" whose size those two elements can
// change.
void jovTabView::makeAddButton(jovXMLElement *element)
{
    mAddButton = new Button(this, getDrawTool(), "__add-tab__", vornik::ButtonPush, this);
    jovGraphicsTool *tool = getDrawTool();
    if (jovXMLElement *on = firstChild(element, "AddButtonOnImage")) {
        const jovString onName = on->getValue(false);
        QImage *image = tool && !onName.IsEmpty() ? tool->getImage(onName) : nullptr;
        if (image) {
            jovXMLElement *off = firstChild(element, "AddButtonOffImage");
            jovXMLElement *hot = firstChild(element, "AddButtonHotImage");
            mAddButton->setImages(off ? off->getValue(false) : onName, onName, jovString(), jovString(),
                                  hot ? hot->getValue(false) : onName, false);
            mAddButtonSize = jovPosition(float(image->width()), float(image->height()));
        }
    } else {
        mAddButton->setLabel("+", jovString(), jovAlignCenter);
        mAddButton->setBackgroundColors(mAddUpColor, mAddDownColor, jovColor(0.75f, 0.75f, 0.75f, 1.0f),
                                        mAddHotColor);
        if (jovXMLElement *w = firstChild(element, "AddTabButtonWidth"))
            mAddButtonSize.x = float(tabInt(w));
        if (jovXMLElement *h = firstChild(element, "AddTabButtonHeight"))
            mAddButtonSize.y = float(tabInt(h));
    }
    mAddButton->setTextTip(mAddButtonTextTip);
}

// The table keeps ownership of the result, so a caller that wants to change the description must
// clone it first, as addTabFromTemplate does.
jovXMLElement *jovTabView::getTemplate(const jovString &name) const
{
    auto it = mTemplates.find(name);
    return it == mTemplates.end() ? nullptr : it->second.get();
}

// ---------------------------------------------------------------------------
// layout

void jovTabView::setRect(jovRect rect)
{
    jovView::setRect(rect);
    const float w = rect.width();
    const float h = rect.height();
    const float pad = float(mTabPad);
    // Strip and page are in the view's own coordinates, with one unit between them. With height
    // 400, pad 4 and tab height 24, a top strip covers 0 to 32 and the page 33 to 400; a bottom
    // strip covers 368 to 400 and the page 0 to 367.
    switch (mTabPlacement) {
    case TabsTop:
        mTabStripRect = jovRect(0.0f, w, 0.0f, 2.0f * pad + float(mTabHeight), true);
        mPageRect = jovRect(0.0f, w, mTabStripRect.maxPoint.y + 1.0f, h, true);
        break;
    case TabsBottom:
        mTabStripRect = jovRect(0.0f, w, h - float(mTabHeight) - 2.0f * pad, h, true);
        mPageRect = jovRect(0.0f, w, 0.0f, mTabStripRect.minPoint.y - 1.0f, true);
        break;
    case TabsLeft:
        mTabStripRect = jovRect(0.0f, 2.0f * pad + float(mTabWidth), 0.0f, h, true);
        mPageRect = jovRect(mTabStripRect.maxPoint.x + 1.0f, w, 0.0f, h, true);
        break;
    case TabsRight:
        mTabStripRect = jovRect(w - float(mTabWidth) - 2.0f * pad, w, 0.0f, h, true);
        mPageRect = jovRect(0.0f, mTabStripRect.minPoint.x - 1.0f, 0.0f, h, true);
        break;
    }
    // The buttons are placed inside the strip, so this has to follow the switch.
    layoutTabButtons();
    // Hidden pages are resized too, so activateTab only has to show a page and never has to lay it
    // out.
    for (jovViewable *page : mPages)
        page->setRect(mPageRect);
}

// Places the tabs, their delete buttons and the add button in the current strip. A positive
// TabWidth (or TabHeight for side strips) is used as it is, however many tabs there are; otherwise
// the tabs share the free room equally. It reads mDeleteButtons at each tab's index, so both lists
// must have the same length when it runs.
void jovTabView::layoutTabButtons()
{
    const int n = int(mTabButtons.size());
    const int pad = mTabPad;
    const jovRect &strip = mTabStripRect;
    const float addWidth = mAddButtonSize.x;
    const float addHeight = mAddButtonSize.y;

    // An 8 by 8 square in the tab's upper right corner, in the tab's own coordinates because the
    // tab is its parent. For a tab 100 wide with pad 4 it covers 88 to 96 across and 4 to 12 down.
    // Tabs without a delete button pass null.
    auto placeDeleteButton = [pad](Button *deleteButton, int tabWidth) {
        if (deleteButton)
            deleteButton->setRect(jovRect(float(tabWidth - pad - 8), float(tabWidth - pad), float(pad),
                                          float(pad + 8), true));
    };

    if (mTabPlacement == TabsTop || mTabPlacement == TabsBottom) {
        if (n > 0) {
            // Three tabs in a strip 600 wide, with pad 4 and an add button 24 wide: 600 - 8 = 592,
            // less 32 for the button leaves 560, so each tab is 186 wide. They start at 4, 194 and
            // 384, and the last ends at 570, just before the add button at 572.
            int available = tabTruncated(strip.width() - float((n - 1) * pad));
            if (mAddButton)
                available = tabTruncated(float(available) - (2.0f * float(pad) + addWidth));
            // A strip narrower than its padding leaves no room: no width.
            const int tw = std::max(0, mTabWidth > 0 ? mTabWidth : available / n);
            for (int i = 0; i < n; ++i) {
                const float left = float(pad + i * (tw + pad));
                mTabButtons[size_t(i)]->setRect(
                    jovRect(left, left + float(tw), strip.minPoint.y + float(pad), strip.maxPoint.y - float(pad), true));
                placeDeleteButton(mDeleteButtons[size_t(i)], tw);
            }
        }
        if (mAddButton) {
            const float x = float(tabTruncated(strip.width() - float(pad) - addWidth));
            mAddButton->setRect(
                jovRect(x, x + addWidth, strip.minPoint.y + float(pad), strip.maxPoint.y - float(pad), true));
        }
        return;
    }

    // In a side strip the add button stands above the tabs, not after them. It is placed before
    // the test for no tabs, so a view without pages still offers it; that test also guards the
    // division by n below.
    if (mAddButton)
        mAddButton->setRect(jovRect(strip.minPoint.x + float(pad), strip.maxPoint.x - float(pad), float(pad),
                                    float(pad) + addHeight, true));
    if (n <= 0)
        return;
    int available = tabTruncated(strip.height() - float((n - 1) * pad));
    if (mAddButton)
        available = tabTruncated(float(available) - (2.0f * float(pad) + addHeight));
    const int th = std::max(0, mTabHeight > 0 ? mTabHeight : available / n);
    int y0 = pad;
    // With pad 4 and a button 24 high, the button covers 4 to 28 and the first tab starts at 4 +
    // 28 = 32.
    if (mAddButton)
        y0 += tabTruncated(float(pad) + addHeight);
    for (int i = 0; i < n; ++i) {
        const float top = float(y0 + i * (th + pad));
        Button *tab = mTabButtons[size_t(i)];
        tab->setRect(jovRect(strip.minPoint.x + float(pad), strip.maxPoint.x - float(pad), top, top + float(th), true));
        // The tab's width follows from the strip here, not from a computed share, so it is read
        // back from the rectangle just set.
        placeDeleteButton(mDeleteButtons[size_t(i)], tabTruncated(tab->getRect().width()));
    }
}

// ---------------------------------------------------------------------------
// pages

bool jovTabView::addTab(jovViewable *page, jovString label)
{
    // A page may be held only once, since each entry is deleted on its own. When this method
    // returns false the page still belongs to the caller; after true the tab view disposes of it
    // in deleteTab.
    if (!page || std::find(mPages.begin(), mPages.end(), page) != mPages.end())
        return false;
    // A negative limit means no limit, while 0 admits no page at all.
    if (mTabLimit >= 0 && int(mPages.size()) >= mTabLimit)
        return false;

    ++sButtonId;
    const jovString number = jovString::stringFromInt(sButtonId);
    // A page that brings its own id keeps it; otherwise the seventh number gives the page
    // "__TabView__7" and its button "7".
    if (page->getViewId().IsEmpty())
        registerViewable(jovString("__TabView__") + number, page, true);
    page->setViewableParent(this);
    // A page made elsewhere moves into the tab view.
    if (QWidget *widget = page->getWidget()) {
        if (widget->parentWidget() != this)
            widget->setParent(this);
    }
    page->setRect(mPageRect);
    mPages.push_back(page);

    auto *tab = new Button(this, getDrawTool(), number, vornik::ButtonToggle, this);
    // The label "PROMPT" is a request to ask the user. An empty answer is treated like a missing
    // label and gets a generated one further down.
    if (label == "PROMPT")
        label = jovPrompt::askForString(jovString(), "Label for New Page:", jovString(), nullptr);
    if (!label.IsEmpty())
        tab->setLabel(label, mTabFont, mTabJustify);
    tab->addContextMenuOption("Rename", this);
    if (mCanDeleteTabs)
        tab->addContextMenuOption("Delete", this);
    mTabButtons.push_back(tab);

    if (!mTabOnImage.IsEmpty())
        tab->setImages(mTabOffImage, mTabOnImage, jovString(), jovString(), mTabHotImage, false);
    else
        tab->setBackgroundColors(mTabOffColor, mTabOnColor, jovColor(0.75f, 0.75f, 0.75f, 1.0f), mTabHotColor);

    if (label.IsEmpty()) {
        // With the prefix "Page " and number 7 the label becomes "Page 7". The number is the
        // shared count, not the tab's position.
        label = mLabelPrefix + number;
        // Labels made here look like given ones.
        tab->setLabel(label, mTabFont, mTabJustify);
    }
    tab->setLabel(label, jovString(), jovAlignCenter);

    if (mCanDeleteTabs && mDeleteButtonsOnTabs) {
        auto *deleteButton = new Button(tab, getDrawTool(), "__delete__", vornik::ButtonPush, this);
        deleteButton->setLabel("x", jovString(), jovAlignCenter);
        const jovColor grey(0.5f, 0.5f, 0.5f, 1.0f);
        deleteButton->setBackgroundColors(grey, grey, jovColor(0.75f, 0.75f, 0.75f, 1.0f),
                                          jovColor(0.9f, 0.5f, 0.5f, 1.0f));
        mDeleteButtons.push_back(deleteButton);
    } else {
        // The null entry keeps this list in step with the pages, so that an index means the same
        // tab in all three lists.
        mDeleteButtons.push_back(nullptr);
    }

    // Existing tabs may have to shrink to make room, so all are placed again; then the new page,
    // last in the list, becomes the shown one.
    layoutTabButtons();
    activateTab(int(mPages.size()) - 1);
    return true;
}

jovViewable *jovTabView::addTabFromTemplate(const jovString &templateName, const jovString &label,
                                           const jovString &viewId)
{
    jovXMLElement *source = getTemplate(templateName);
    if (!source)
        return nullptr;
    // The id is written into a copy, so the stored template stays unchanged for the next page.
    std::unique_ptr<jovXMLElement> copy(jovXMLElement::clone(source));
    if (!viewId.IsEmpty()) {
        jovXMLElement *id = copy->getFirstChild("ViewId");
        if (!id) {
            id = new jovXMLElement(jovString("ViewId"));
            copy->addElement(id);
        }
        id->setValue(viewId);
    }
    jovViewable *page = createViewFromXml(copy.get());
    copy.reset();
    if (addTab(page, label))
        return page;
    // addTab refused the page, for instance because the limit is reached, so it still belongs
    // here. When no view could be made the pointer is null and the delete does nothing.
    delete page;
    return nullptr;
}

bool jovTabView::deleteTab(int index, const jovString &question)
{
    if (index < 0 || index >= int(mPages.size()))
        return false;
    // An empty question deletes without asking, which is how clearTabs uses this method.
    if (!question.IsEmpty() && !jovPrompt::askYesNoQuestion("Delete?", question, true, nullptr))
        return false;
    // The question ran an event loop: the tabs may have changed meanwhile.
    if (index >= int(mPages.size()))
        return false;

    jovViewable *page = mPages[size_t(index)];
    mPages.erase(mPages.begin() + index);
    // Out of the tab view and the registry now; a widget goes once the event
    // loop is back, since the request may come from a view on the page itself.
    page->showViewable(false);
    page->setViewableParent(nullptr);
    dropTabRegistration(page);
    // Only a QObject can be deleted later through the event loop; any other viewable is deleted at
    // once.
    if (auto *object = dynamic_cast<QObject *>(page))
        object->deleteLater();
    else
        delete page;

    Button *tab = mTabButtons[size_t(index)];
    tab->showViewable(false);
    dropTabRegistration(tab);
    // Both button lists lose the same index as the page list above, before the layout reads them
    // together.
    mTabButtons.erase(mTabButtons.begin() + index);
    mDeleteButtons.erase(mDeleteButtons.begin() + index);

    layoutTabButtons();

    const int count = int(mPages.size());
    // When the shown page goes, its right neighbour has already slid into its index and is
    // activated. If it was the last in the list, the one before it is shown: deleting index 3 of
    // four pages activates 2. Deleting the only page leaves -1, meaning no active page.
    if (index == mActiveIndex) {
        if (index >= count) {
            mActiveIndex = index - 1;
            if (mActiveIndex >= 0)
                activateTab(mActiveIndex);
        } else {
            activateTab(index);
        }
    } else if (index < mActiveIndex) {
        // The shown page moved down one place.
        --mActiveIndex;
    }
    return true;
}

bool jovTabView::deleteActiveTab(const jovString &question)
{
    if (mActiveIndex < 0 || mActiveIndex >= int(mPages.size()))
        return false;
    return deleteTab(mActiveIndex, question);
}

void jovTabView::clearTabs(const jovString &question)
{
    if (!question.IsEmpty() && !jovPrompt::askYesNoQuestion("Clear?", question, true, nullptr))
        return;
    // Index 0 exists as long as there are pages, and no question is asked, so each pass removes
    // one page and the loop ends.
    while (!mPages.empty())
        deleteTab(0, jovString());
}

jovTextEdit *jovTabView::activeTabTextEdit() const
{
    if (mActiveTabTextEditId.IsEmpty())
        return nullptr;
    // Looked up by id on each call, so the text field may be made after the tab view or disappear
    // before it. An unknown id or a viewable of another type gives null.
    return dynamic_cast<jovTextEdit *>(getViewableForId(mActiveTabTextEditId));
}

// Goes through all tabs, releasing and hiding every one but the chosen. An index out of range
// therefore hides all pages and empties the text field, returns false and leaves mActiveIndex as
// it was.
bool jovTabView::activateTab(int index)
{
    jovTextEdit *edit = activeTabTextEdit();
    if (edit)
        edit->setText(jovString());
    const int count = int(mPages.size());
    for (int j = 0; j < count; ++j) {
        mTabButtons[size_t(j)]->setUpState(j != index);
        mPages[size_t(j)]->showViewable(j == index);
    }
    if (index < 0 || index >= count)
        return false;
    mActiveIndex = index;
    if (edit)
        edit->setText(mTabButtons[size_t(index)]->getLabel());
    // Notes on the page are shown explicitly on each activation, including those that were hidden
    // before.
    for (jovViewable *note : mPages[size_t(index)]->getViewableChildren("NoteType"))
        note->showViewable(true);
    return true;
}

bool jovTabView::activateTab(const jovString &text)
{
    for (size_t i = 0; i < mTabButtons.size(); ++i) {
        // Label and button id are tested together for each tab in order, so the first match wins:
        // of two tabs with the same label, the one added earlier is activated.
        if (mTabButtons[i]->getLabel() == text || mTabButtons[i]->getViewId() == text)
            return activateTab(int(i));
    }
    return false;
}

jovViewable *jovTabView::getActiveTabView() const
{
    if (mActiveIndex < 0 || mActiveIndex >= int(mPages.size()))
        return nullptr;
    return mPages[size_t(mActiveIndex)];
}

// Compares pointers, so the add button, a delete button or null gives -1. onButtonClicked and
// onContextMenu use this to tell tabs from other sources.
int jovTabView::tabIndexOf(const jovViewable *button) const
{
    for (size_t i = 0; i < mTabButtons.size(); ++i) {
        if (mTabButtons[i] == button)
            return int(i);
    }
    return -1;
}

// ---------------------------------------------------------------------------
// the buttons and the context menu

void jovTabView::onButtonClicked(Button *button)
{
    if (!button)
        return;
    if (button == mAddButton) {
        if (mTemplateNames.empty())
            return;
        jovString type = mTemplateNames.front();
        // With a single template its type is taken without a question. An empty type or an empty
        // page name ends the request without adding a page.
        if (mTemplateNames.size() >= 2) {
            type = jovPrompt::askDiscreteQuestion("Choose type of new page:", jovString(mTemplateNames), type, true,
                                                  false);
        }
        if (type.IsEmpty())
            return;
        const jovString name =
            jovPrompt::askForString("New Page", "New page name: ", jovString("New ") + type, nullptr);
        if (!name.IsEmpty())
            addTabFromTemplate(type, name, jovString());
        return;
    }
    // All delete buttons share this id, so only the position in the list tells which tab is meant.
    if (button->getViewId() == "__delete__") {
        auto it = std::find(mDeleteButtons.begin(), mDeleteButtons.end(), button);
        if (it != mDeleteButtons.end())
            deleteTab(int(it - mDeleteButtons.begin()), "Do you really want to delete this page?");
        return;
    }
    const int index = tabIndexOf(button);
    // Activating sets every button's state anew, so a click on the tab already shown leaves it
    // pressed although it is a toggle button.
    if (index >= 0)
        activateTab(index);
}

void jovTabView::onContextMenu(jovString option, jovViewable *source)
{
    const int index = tabIndexOf(source);
    // Options for anything that is not a tab button are left to the base class.
    if (index < 0) {
        jovView::onContextMenu(option, source);
        return;
    }
    // Both options open a prompt, during which this view may be deleted, so it is touched
    // afterwards only if it still exists.
    QPointer<jovTabView> alive(this);
    if (option == "Delete") {
        deleteTab(index, "Do you really want to delete this page?");
    } else if (option == "Rename") {
        Button *tab = mTabButtons[size_t(index)];
        // Guarded separately, because the tab can go while the tab view stays. An empty answer
        // keeps the old label.
        QPointer<Button> tabAlive(tab);
        const jovString label = jovPrompt::askForString("Rename", "New Label: ", tab->getLabel(), nullptr);
        if (tabAlive && !label.IsEmpty())
            tab->setLabel(label, jovString(), jovAlignCenter);
    }
    if (alive)
        hideContextButtons();
}

} // namespace jovTools
