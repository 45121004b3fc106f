#pragma once
// The application's one main window, registered as the viewable
// "MainWindow". It hosts the lab's main panel as its central widget and sizes
// and centres itself from it, shows status messages, owns the magnifier and
// the authoring windows opened from the development menu, and turns closing
// the window into the "action=quit" command (which listeners may cancel).
//
// Building a lab's window: the lab loader hands the interface description's
// roots to loadInterfaceObjects. The main panel is the element named
// "MainPanel" or the one whose ViewId is "MainPanel" (the last of them when
// there are several); every other top-level element is built through the
// interface loader inside it. A main panel with "Layout" > "ChildLayout"
// expands with the window; one without makes a window of exactly its size.
//
// The magnifier and the authoring windows belong to later parts of the
// program, reached through MainFrame::extensions(): until they are installed
// startLoupe answers false and prepareChapter and editQuestions do nothing.
// Main thread only.

#include "jovTools/text/jovString.h"
#include "jovTools/ui/jovViewable.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QAction;
class QMenu;

namespace jovTools {
class jovXMLElement;
}

namespace vornik {

class MainFrame;
class MainInterfacePanel;

// The screen magnifier as the main window drives it.
class MainFrameLoupe
{
public:
    virtual ~MainFrameLoupe() = default;
    // Opens it; whether it opened.
    virtual bool open() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Takes the picture under it again and repaints.
    virtual void refresh() = 0;
};

// An authoring window of the development menu.
class MainFrameAuthoringWindow
{
public:
    virtual ~MainFrameAuthoringWindow() = default;
    // Shows it for the lab at the path.
    virtual void open(const jovTools::jovString &labPath) = 0;
};

// What later parts of the program install; each entry may stay empty.
struct MainFrameExtensions
{
    // The magnifier of the window, made once with its size (width and
    // height) and magnification. Empty: no magnifier.
    std::function<std::unique_ptr<MainFrameLoupe>(MainFrame *frame, int size, float magnification)> makeLoupe;
    // The chapter preparation dialog, made once for the XSLT folder and the
    // labs folder. Empty: nothing opens.
    std::function<std::unique_ptr<MainFrameAuthoringWindow>(const jovTools::jovString &xsltFolder,
                                                            const jovTools::jovString &labsFolder)>
        makeChapterDialog;
    // The question editor, made once. Empty: nothing opens.
    std::function<std::unique_ptr<MainFrameAuthoringWindow>()> makeQuestionEditor;
    // Takes the "Main Menu" mirror of the lab's custom menus (an
    // "AccessMenuItem" tree) for the access menus, replacing the previous
    // one. Empty: the mirror is dropped.
    std::function<void(std::unique_ptr<jovTools::jovXMLElement> mirror)> setMainAccessMenu;
    // Adds the "Audible" menu of the default menus. Empty: none.
    std::function<void(MainFrame *frame)> configureAudibleMenu;
};

class MainFrame : public QMainWindow, public jovTools::jovViewable
{
    Q_OBJECT

public:
    ~MainFrame() override;

    // The one main window, made on the first call.
    static MainFrame *getMainFrame();
    // The window when it has been made; null otherwise.
    static MainFrame *existingFrame() { return sFrame; }
    // Shows or hides the main window (made first when needed).
    static void Show(bool show);
    // Deletes the window (at the end of the program, and between tests).
    static void release();
    // Whether the window may close; set by onClose.
    static bool sShouldQuit;

    static MainFrameExtensions &extensions();

    void setTitle(const jovTools::jovString &title);
    // With the property "mainframe.statusbar" a dark grey status bar is
    // shown; otherwise it is hidden.
    void initStatusBar();
    // The text (up to a zero byte) for the milliseconds (0: until the next one).
    void setStatusMessage(const jovTools::jovString &message, int milliseconds);

    // Builds the lab's interface; the new main panel, or null (after the
    // alert "No MainPanel found." when there is a window system). The files
    // the roots were read from (entry i names root i) are known while it
    // builds (buildingRoots, buildingFiles), for messages naming them.
    jovTools::jovViewable *loadInterfaceObjects(const std::vector<jovTools::jovXMLElement *> &roots,
                                                const std::vector<jovTools::jovString> &files = {});
    const std::vector<jovTools::jovXMLElement *> &buildingRoots() const { return mBuildingRoots; }
    const std::vector<jovTools::jovString> &buildingFiles() const { return mBuildingFiles; }
    // The main panel element among the roots' children (the last one); the
    // other children go into `others` when given. A "MainPanel" element
    // without a ViewId gets the ViewId "MainPanel".
    static jovTools::jovXMLElement *getMainPanelElement(const std::vector<jovTools::jovXMLElement *> &roots,
                                                         std::vector<jovTools::jovXMLElement *> *others);
    // Builds the panel, makes it the central widget (the old one is deleted
    // later) and sizes the window; null for a null element.
    jovTools::jovViewable *setMainPanel(jovTools::jovXMLElement *element);
    MainInterfacePanel *getMainPanel() const { return mMainPanel; }

    // The window's geometry (whole pixels), with the main panel fitted in.
    void setRect(jovTools::jovRect rect) override;

    // Shown where it was last placed, and wholly on the screen's free area
    // when it fits there (else its top left corner on that area). While the
    // window is hidden (as a lab loads), the window system may still report
    // a place where it stood when shown before; a dialog's event loop then
    // hands that report on, over the place the lab gave it. Such a report,
    // when nothing placed the window after it, is undone as it shows.
    void setVisible(bool visible) override;

    // The magnifier: made on first use (later sizes are ignored), then opened.
    bool startLoupe(int size, float magnification);
    void endLoupe();
    void updateLoupe();
    void toggleLoupe(int size, float magnification);
    MainFrameLoupe *getLoupe() const { return mLoupe.get(); }

    // The authoring windows, each made on first use.
    void prepareChapter();
    void editQuestions();

    // ---- menus ----
    // A lab's menu bar holds its custom menus ("CustomMenu" elements of the
    // description, with "Dev" in development mode) or else the default
    // menus. Choosing an item performs the action strings recorded for its
    // text (one list per text across all menus: the item added last wins).

    // Takes every menu off the bar and forgets menus, entries and actions.
    void clearMenus();
    // The menu of the name, made (and put on the bar) when there is none.
    QMenu *addMenu(const jovTools::jovString &name, bool unused = false);
    // Adds an item with an application-wide shortcut ("Ctrl+Shift+p"; none
    // when empty) and records its actions; false for a null menu.
    bool addMenuItem(QMenu *menu, const jovTools::jovString &text, const jovTools::jovString &shortcut,
                     const std::vector<jovTools::jovString> &actions, bool disabled, bool checkable, bool checked);
    void initDefaultMenus();
    // The development menu, in development mode and when there is none yet.
    void addDevMenu();
    // Refreshes the bar (adds the scratch menu "Dum" and takes it off again).
    void redrawMenus();
    // The roots' "CustomMenu" elements; true when at least one new menu was
    // made. Also hands the "Main Menu" mirror to the access menus.
    bool loadCustomMenus(const std::vector<jovTools::jovXMLElement *> &roots);
    // False when there is no such menu.
    bool enableMenu(const jovTools::jovString &name, bool enabled);
    // Every item of the menu with the text, or all for "all" (any case);
    // false when there is no such menu.
    bool enableMenuItem(const jovTools::jovString &menu, const jovTools::jovString &item, bool enabled);
    // Performs (a copy of) the list recorded for the text for the window's
    // model, after leaving the window's field being typed in.
    void onCustomMenuItem(const jovTools::jovString &itemText);
    QMenu *getMenu(const jovTools::jovString &name) const;
    bool menusAdded() const { return mMenusAdded; }
    // The shortcut text of a "Shortcut" element: "Ctrl+", "Shift+", the key.
    static jovTools::jovString shortcutText(const jovTools::jovXMLElement *shortcut);

    // Sets sShouldQuit, performs "action=quit" and tells whether the window
    // may close (false when the quit was cancelled or waits).
    static bool onClose();

    // The viewable: never saved, speaks nothing.
    void saveViewableSubclassData(jovTools::jovXMLElement *element, jovTools::jovSavedImages *images) override;
    jovTools::jovString getViewableSaveType() override;
    jovTools::jovString getSpeakableText(bool *ready) override;

    // The height the window needs beyond its panel: the menu and status bars
    // it shows inside itself.
    int extraHeight() const;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private Q_SLOTS:
    void onCentralWidgetDestroyed();
    void onMenuTriggered(QAction *action);

private:
    MainFrame();
    // The central area: the client rectangle less the bars.
    jovTools::jovRect centralRect();
    // Moves the window so that its frame lies on the free area of its screen.
    void keepOnScreen();

    MainInterfacePanel *mMainPanel = nullptr;
    std::unique_ptr<MainFrameLoupe> mLoupe;
    std::unique_ptr<MainFrameAuthoringWindow> mChapterDialog;
    std::unique_ptr<MainFrameAuthoringWindow> mQuestionEditor;

    std::map<jovTools::jovString, QPointer<QMenu>> mMenus;
    std::map<jovTools::jovString, QPointer<QAction>> mMenuBarEntries;
    std::map<jovTools::jovString, std::vector<KeptAction>> mItemActions;
    // Where the actions of each item text are written (' in menu item "Lab > Grow"').
    std::map<jovTools::jovString, jovTools::jovString> mItemPlaces;
    bool mMenusAdded = false;
    // Where the window was placed last: by the program, or while shown.
    QRect mPlacement;
    // The geometry the window system last reported while the window was
    // hidden; null when none came since it was last shown.
    QRect mReportedWhileHidden;
    // The description loadInterfaceObjects is building, while it does.
    std::vector<jovTools::jovXMLElement *> mBuildingRoots;
    std::vector<jovTools::jovString> mBuildingFiles;

    static MainFrame *sFrame;
};

} // namespace vornik
