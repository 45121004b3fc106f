#pragma once
// A view holding several page views and showing one at a time. Along one of
// its sides runs a strip of tab buttons, one toggle button per page; pressing
// a tab shows its page. Pages are added by code (any viewable) or made from
// named view templates of the tab view's description (an add button offers
// them to the student); tabs are renamed and deleted through their context
// menus or a small delete button on each tab. A text edit elsewhere in the
// lab may show the label of the active tab.
//
// The tab view cannot make views from descriptions itself: a subclass
// supplies createViewFromXml (the lab's tab view hands the element to its
// interface builder).
//
// Description (each element its first child of that name, texts as written):
//   TabPlacement      first letter: t top (default), b bottom, l left, r right
//   TabHeight, TabWidth   tab size (0 or less: shared out along the strip)
//   TabPad            gap around and between tabs (2)
//   TabFont, TabJustify   font and alignment of given labels
//   TabLimit          the most pages (negative: no limit)
//   DeleteButtonOnTabs, CanDeleteTabs (true), ShowAddButton (true)
//   TabOnColor, TabOffColor, TabHotColor; TabOnImage, TabOffImage, TabHotImage
//   TabLabelPrefix    labels of unlabelled tabs: the prefix and a number
//   ViewTemplate      attribute "id", its first child element the page view
//   AddButtonOnImage, AddButtonOffImage, AddButtonHotImage,
//   AddTabButtonWidth, AddTabButtonHeight, AddButtonTextTip
//   ActiveTabTextEdit ViewId of the text edit that shows the active label
// Main thread only.

#include "jovTools/spatial/jovColor.h"
#include "jovTools/spatial/jovPosition.h"
#include "jovTools/spatial/jovRect.h"
#include "jovTools/text/jovString.h"
#include "jovTools/ui/jovButton.h"
#include "jovTools/ui/jovView.h"

#include <map>
#include <memory>
#include <vector>

namespace jovTools {

class jovTextEdit;

class jovTabView : public jovView, public vornik::ButtonDelegate
{
public:
    enum TabPlacement { TabsTop = 0, TabsBottom = 1, TabsLeft = 2, TabsRight = 3 };

    // A hidden view under the parent, configured from the element (null:
    // nothing; subclasses pass null and configure themselves afterwards).
    jovTabView(jovViewable *parent, jovGraphicsTool *tool, jovXMLElement *element);
    // Deletes the template copies; the pages and buttons go with the view.
    ~jovTabView() override;

    // The tab settings, then the view's (whose rectangle lays the tabs out).
    void configureWithXML(jovXMLElement *element) override;
    // The rectangle, the strip and page rectangles, the buttons and pages.
    void setRect(jovRect rect) override;
    // "Rename" and "Delete" of the tab buttons; any other source goes to the view.
    void onContextMenu(jovString option, jovViewable *source) override;
    // The tab, delete and add buttons.
    void onButtonClicked(vornik::Button *button) override;
    // A new page view from a page description (the element stays the
    // caller's); null when the element describes nothing it can make.
    virtual jovViewable *createViewFromXml(jovXMLElement *element) = 0;

    // Places the tab buttons, their delete buttons and the add button.
    void layoutTabButtons();
    // Adds the page with a tab and shows it; false for null, a page already
    // held, or when the limit is reached. "PROMPT" asks for the label.
    bool addTab(jovViewable *page, jovString label);
    // A page made from the template (its ViewId set when one is given) and
    // added; null when there is no such template or the page is refused.
    jovViewable *addTabFromTemplate(const jovString &templateName, const jovString &label, const jovString &viewId);
    // Deletes the page at the index (asking first when the question is not
    // empty); true when a page was deleted.
    bool deleteTab(int index, const jovString &question);
    bool deleteActiveTab(const jovString &question);
    // Deletes every page, asking once first when the question is not empty.
    void clearTabs(const jovString &question);
    // Shows the page at the index; true when the index names a tab.
    bool activateTab(int index);
    // Shows the first tab whose label or tab-button id equals the text.
    bool activateTab(const jovString &text);
    // The page shown; null when there is none.
    jovViewable *getActiveTabView() const;

    // Writes the pages, their tab labels and the active tab as "tabs.xml",
    // and the pictures they show as "images/<name>.jpg", into an archive at
    // the path; true when it was written. Whatever is at the path is
    // replaced only by a complete archive; a folder there is never replaced.
    // The archive is a page's file (pagefiles::noteMadeFile) when a page
    // saves it, the saving took in a page's text, or any page or view it
    // holds came from outside or holds a page's text; else the lab's.
    bool saveTabs(const jovString &path);
    // Replaces the pages with those of the archive at the path and shows its
    // active tab; true when it was read. An archive that cannot be read, or
    // holds an entry naming a place outside it, leaves the pages as they
    // were. Pages read from an archive may come from anyone: what could act
    // without a click (properties, listeners, regions, renderers, smart
    // images, timers, the event lists saving never writes) is left out, and
    // their actions run as a page's.
    bool loadTabs(const jovString &path);

    int getActiveIndex() const { return mActiveIndex; }
    int getTabCount() const { return int(mPages.size()); }
    const std::vector<jovViewable *> &getPages() const { return mPages; }
    const std::vector<vornik::Button *> &getTabButtons() const { return mTabButtons; }
    const std::vector<vornik::Button *> &getDeleteButtons() const { return mDeleteButtons; }
    vornik::Button *getAddButton() const { return mAddButton; }
    const jovRect &getTabStripRect() const { return mTabStripRect; }
    const jovRect &getPageRect() const { return mPageRect; }
    TabPlacement getTabPlacement() const { return mTabPlacement; }
    int getTabLimit() const { return mTabLimit; }
    const jovString &getLabelPrefix() const { return mLabelPrefix; }
    const std::vector<jovString> &getTemplateNames() const { return mTemplateNames; }
    // The stored copy of the template; null when there is none.
    jovXMLElement *getTemplate(const jovString &name) const;

    // The counter shared by every tab view: it numbers the tab buttons and
    // the labels and ids made for unnamed pages.
    static int sButtonId;

private:
    bool writeTabArchive(const jovString &path);
    void readTabSettings(jovXMLElement *element);
    void makeAddButton(jovXMLElement *element);
    int tabIndexOf(const jovViewable *button) const;
    // The text edit that shows the active label; null when there is none.
    jovTextEdit *activeTabTextEdit() const;

    std::vector<vornik::Button *> mTabButtons;
    std::vector<jovViewable *> mPages;
    std::vector<vornik::Button *> mDeleteButtons;
    vornik::Button *mAddButton = nullptr;
    jovPosition mAddButtonSize{20.0f, 20.0f};
    bool mCanDeleteTabs = true;
    jovRect mTabStripRect;
    jovRect mPageRect;
    bool mDeleteButtonsOnTabs = false;
    TabPlacement mTabPlacement = TabsTop;
    int mTabHeight = -1;
    int mTabWidth = -1;
    int mTabPad = 2;
    jovString mTabFont;
    jovAlignment mTabJustify = jovAlignCenter;
    int mTabLimit = -1;
    int mActiveIndex = -1;
    jovString mTabOnImage;
    jovString mTabOffImage;
    jovString mTabHotImage;
    jovColor mTabOnColor{0.95f, 0.95f, 0.95f, 1.0f};
    jovColor mTabOffColor{0.4f, 0.4f, 0.4f, 1.0f};
    jovColor mTabHotColor{0.0f, 0.0f, 0.0f, 1.0f};
    jovColor mAddUpColor{0.9f, 0.7f, 0.7f, 1.0f};
    jovColor mAddDownColor{0.2f, 0.4f, 0.2f, 1.0f};
    jovColor mAddHotColor{0.0f, 0.0f, 0.0f, 1.0f};
    jovString mLabelPrefix;
    jovString mActiveTabTextEditId;
    jovString mAddButtonTextTip{"Add Tab"};
    std::map<jovString, std::unique_ptr<jovXMLElement>> mTemplates;
    std::vector<jovString> mTemplateNames;
};

} // namespace jovTools
