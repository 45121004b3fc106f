#pragma once
// The base of every element of a lab's interface: views, windows, plain
// widgets wrapped as viewables, text edits, scrollers, HTML panes, charts and
// tables. A viewable has
//   - a place in a tree of parent and child viewables (the children are not
//     owned: Qt's widget parenthood owns them);
//   - a ViewId under which one global registry finds it (action strings,
//     pages and scripts name interface elements by this id);
//   - type names that callers test instead of run-time type information;
//   - the XML configuration every interface element accepts (id, parent,
//     transparency, font, rectangle, visibility, cursors per mouse mode,
//     place in the parent's layout);
//   - saving itself and its children as XML;
//   - a context menu, placement beside a drag span, scene configuration as
//     an actor, printing, speech, and action strings performed for its model.
// Everything here runs on the main thread.

#include "jovTools/events/Actor.h"
#include "jovTools/events/Broadcaster.h"
#include "jovTools/events/KeptAction.h"
#include "jovTools/events/Listener.h"
#include "jovTools/spatial/jovPosition.h"
#include "jovTools/spatial/jovRect.h"
#include "jovTools/text/jovString.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <type_traits>
#include <utility>
#include <vector>

class QCursor;
class QFont;
class QImage;
class QPoint;
class QWidget;

namespace vornik {
class ActionQueueKey;
}

namespace jovTools {

class ActorConfig;
class jovGraphicsTool;
class jovOutputStream;
class jovResizeChild;
class jovView;
class jovViewable;
class jovXMLElement;

// Whoever answers an option of a viewable's context menu.
class jovContextMenuDelegate
{
public:
    virtual ~jovContextMenuDelegate() = default;
    virtual void onContextMenu(jovString option, jovViewable *source) = 0;
};

// Saved images by name: what saved viewable elements refer to.
using jovSavedImages = std::map<jovString, QImage *>;

// How viewables hand an action string on: the text, the model (may be null)
// and where the action is written, for messages that name it (' in view
// "Grow"', ' in menu item "Lab > Grow"'; empty when nothing names it). A
// function of the text and the model alone is taken too (it leaves the place
// aside). Empty: 1, not performed.
class jovActionHook
{
public:
    using Function = std::function<int(const jovString &action, vornik::ActionQueueKey *model, const jovString &place)>;

    jovActionHook() = default;
    jovActionHook(std::nullptr_t) {}
    template <class F, class = std::enable_if_t<!std::is_same<std::decay_t<F>, jovActionHook>::value
                                                && !std::is_same<std::decay_t<F>, std::nullptr_t>::value>>
    jovActionHook(F function)
    {
        if constexpr (std::is_invocable_r<int, F &, const jovString &, vornik::ActionQueueKey *,
                                          const jovString &>::value) {
            mFunction = std::move(function);
        } else {
            std::function<int(const jovString &, vornik::ActionQueueKey *)> twoArguments(std::move(function));
            if (twoArguments)
                mFunction = [twoArguments](const jovString &action, vornik::ActionQueueKey *model, const jovString &) {
                    return twoArguments(action, model);
                };
        }
    }

    explicit operator bool() const { return bool(mFunction); }
    int operator()(const jovString &action, vornik::ActionQueueKey *model,
                   const jovString &place = jovString()) const
    {
        return mFunction ? mFunction(action, model, place) : 1;
    }

private:
    Function mFunction;
};

// What viewables need of the layers above them and of the drawing tool,
// installed at start-up. An empty entry does the harmless thing written beside it.
struct jovViewableServices
{
    // Performs an action string for the model (may be null), written where
    // the place says; the action manager's result code. Empty: 1 (no action
    // manager).
    jovActionHook performAction;
    // The model registered under the id, the default model for the empty id;
    // null when none. Empty: no model.
    std::function<vornik::ActionQueueKey *(const jovString &id)> findModel;
    // Speaks the text. Empty: nothing is spoken.
    std::function<void(const jovString &text)> speak;
    // The named image of the drawing tool (the global tool when null); false
    // when it has none. Empty: no image is found.
    std::function<bool(jovGraphicsTool *tool, const jovString &name, QImage *image)> findImage;
    // The named font of the global drawing tool; false when it has none.
    // Empty: no font is found.
    std::function<bool(const jovString &name, QFont *font)> findFont;
    // Performs an action string of a viewable that came from outside the
    // program (a page read from a saved archive, a diagram read from a file
    // a page could have written, and everything they hold), refusing what
    // actions from pages may not do; the result code. Empty: not performed (1).
    jovActionHook performOutsideAction;
};

class jovViewable : public vornik::Actor,
                    public Listener,
                    public Broadcaster,
                    public jovContextMenuDelegate
{
public:
    // Joins the parent's children; takes the parent's drawing tool when none
    // is given and the parent's font name ("normal" without a parent).
    jovViewable(jovViewable *parent, QWidget *widget, jovGraphicsTool *drawTool);
    // Leaves the parent's children and the registry (when its entry names
    // this viewable). Destroys neither its children nor its widget.
    ~jovViewable() override;

    jovViewable(const jovViewable &) = delete;
    jovViewable &operator=(const jovViewable &) = delete;

    // ---- the overridable operations ----

    // A scene's visibility (raised when shown, lowered when hidden) and a
    // rectangle with area.
    void configureForScene(ActorConfig *config, jovString sceneName) override;
    // The common XML of every interface element.
    virtual void configureWithXML(jovXMLElement *element);
    // "MouseModeChanged": the cursor of the new mode; "AppQuitting": the
    // quitting flag.
    void listen(ListenerEvent event, void *source) override;
    // The widget's geometry in its parent's coordinates; nothing (an empty
    // rectangle) without a widget.
    virtual void setRect(jovRect rect);
    virtual jovRect getRect();
    virtual void bringFront();
    virtual void updateViewable();
    virtual void updateViewableNow();
    // Speaks the speakable text when it is ready; false when it is not.
    virtual bool speak();
    virtual jovString getSpeakableText(bool *ready) = 0;
    // Views: performs the print action for the ViewId and tells whether it
    // ran; other viewables: false.
    virtual bool printViewable();
    virtual void setViewableFont(jovString fontName);
    // Appends the subclass's saved data to its saved element; images the data
    // refers to go into the map by name.
    virtual void saveViewableSubclassData(jovXMLElement *element, jovSavedImages *images) = 0;
    // The element name of the saved form; "View" keeps the viewable and its
    // whole subtree out of saved XML, empty saves nothing.
    virtual jovString getViewableSaveType() = 0;
    void onContextMenu(jovString option, jovViewable *source) override;

    // ---- the tree ----

    // False when the parent is the current one; otherwise leaves the old
    // parent, joins the new one and records it: whether it joined, or with
    // no new parent whether it left.
    bool setViewableParent(jovViewable *parent);
    bool addViewableChild(jovViewable *child);
    bool removeViewableChild(jovViewable *child);
    jovViewable *getViewableParent() const { return mParent; }
    // The children in order; with a type name only those that carry it.
    std::vector<jovViewable *> getViewableChildren(const jovString &typeName = jovString()) const;
    // The first child with exactly this ViewId; null when none.
    jovViewable *getViewableChild(const jovString &id) const;

    // ---- type names (exact, case-sensitive) ----

    bool isViewableType(const jovString &name) const { return mTypeNames.count(name) > 0; }
    void addViewableType(const jovString &name) { mTypeNames.insert(name); }

    // ---- fields ----

    const jovString &getViewId() const { return mViewId; }
    QWidget *getWidget() const { return mWidget; }
    jovView *getHostView() const { return mHostView; }
    // True for a view host (its host view is itself).
    bool isViewHost() const { return mHostView != nullptr; }
    jovGraphicsTool *getDrawTool() const { return mDrawTool; }
    void setDrawTool(jovGraphicsTool *tool) { mDrawTool = tool; }
    const jovString &getFontName() const { return mFontName; }
    const jovString &getLabelFontName() const { return mLabelFontName; }
    void setLabelFontName(const jovString &name) { mLabelFontName = name; }
    // Width over height of the configured rectangle with "expandaspect"; -1 otherwise.
    float getAspectRatio() const { return mAspectRatio; }
    // A view that keeps a ratio of its own sets it here (-1: none).
    void setAspectRatio(float ratio) { mAspectRatio = ratio; }
    bool isQuitting() const { return mQuitting; }
    // A stacked viewable shows one child at a time: its active page.
    void setStacked(bool stacked) { mStacked = stacked; }
    bool isStacked() const { return mStacked; }
    jovViewable *getActiveStackViewable() const { return mActivePage; }
    // Mouse-mode names (lower case) that have a cursor.
    std::vector<jovString> getCursorModes() const;
    const QCursor *getCursorForMode(const jovString &mode) const;

    // ---- the bound model ----

    // The model actions are performed for; may be null.
    vornik::ActionQueueKey *getBoundModel() const { return mModel; }
    const jovString &getBoundModelId() const { return mModelId; }
    // Binds to the model registered under the id (the default model for the
    // empty id).
    void bindModel(const jovString &id);
    void bindModel(vornik::ActionQueueKey *model, const jovString &id);
    // A viewable that came from outside the program (a page read from a
    // saved archive) performs its actions as a page's, and so does
    // everything it holds: the origin is kept on the viewable that was
    // loaded and asked for by whatever performs (its children, smart images,
    // regions, listener actions and timers), so nothing inside it can
    // perform as the lab's.
    void setFromOutside(bool outside) { mFromOutside = outside; }
    // While one lives, every viewable made is marked as from outside. What is
    // made from a description a page could have written (a tab archive's
    // pages) is made under one, so that a window it describes is marked too,
    // though it hangs from the main window rather than from the page.
    class OutsideMaking
    {
    public:
        OutsideMaking() { ++sOutsideMakings; }
        ~OutsideMaking() { --sOutsideMakings; }
        OutsideMaking(const OutsideMaking &) = delete;
        OutsideMaking &operator=(const OutsideMaking &) = delete;
    };
    // Whether the viewable, or one it lies in, came from outside or holds
    // what came from outside.
    virtual bool isFromOutside() const;
    // Who handed over the action text of the viewable's description: a page
    // when the viewable came from outside, else the lab window.
    vornik::ActionOrigin descriptionGiver() const
    {
        return isFromOutside() ? vornik::ActionOrigin::Page : vornik::ActionOrigin::View;
    }

    // ---- geometry and showing ----

    // (0, 0) to the width and height of getRect().
    jovRect getClientRect();
    // Centres the viewable on the position, shifted into the parent's client
    // rectangle when asked.
    void moveTo(const jovPosition &centre, bool keepInParent);
    // Places a rectangle of the viewable's size beside the span from (x, y)
    // to the reference point (negative: x or y itself), trying the sides in
    // the order given by the letters t, b, l, r (chosen from the direction of
    // the span when empty). True when a side was accepted; otherwise the
    // first side, shifted into the parent.
    bool getSmartDragPlacement(int x, int y, jovRect &fill, bool keepInParent, int referenceX = -1,
                               int referenceY = -1, const jovString &order = jovString());
    // Shows or hides the widget; showing a page of a stacked parent makes it
    // the parent's active page instead.
    void showViewable(bool show);
    // A widget exists and is visible.
    bool isViewableVisible() const;
    // Shows the page, hides the page before it and moves the keyboard focus
    // into the new page when the old one had it.
    void setActiveStackViewable(jovViewable *page);
    // The nearest window up the widget parents; null when none.
    QWidget *getNativeWindow() const;
    void setTransparent(bool transparent);
    bool getTransparent() const;

    // ---- cursors per mouse mode ----

    // A named Qt cursor shape for the mode; false for an unknown name.
    bool addShapeCursor(const jovString &mode, const jovString &shapeName);
    // A named image of the drawing tool (the global tool when null) with its
    // hot spot; false when the tool has no such image.
    bool addImageCursor(const jovString &mode, const jovString &imageName, int hotSpotX, int hotSpotY,
                        jovGraphicsTool *tool);

    // ---- context menu ----

    // Adds the option unless it is there already (the first delegate stays);
    // a null delegate means the viewable itself.
    void addContextMenuOption(const jovString &option, jovContextMenuDelegate *delegate);
    bool hasContextMenuOption(const jovString &option) const;
    const std::vector<jovString> &getContextMenuOptions() const { return mContextMenuOptions; }
    // Runs a menu of the options at the point (widget coordinates) and hands
    // the chosen option to its delegate.
    void doContextMenuAtPoint(const QPoint &point, const std::vector<jovString> &options);
    // Hands a chosen option to its delegate, or to the viewable itself.
    void chooseContextMenuOption(const jovString &option);

    // ---- saving ----

    // The saved element (appended to the parent element when one is given):
    // ViewId, ScreenRect, Font, Visible, Transparent, the subclass's data and
    // the children's elements. Null, with a line on the error stream, when
    // the save type is empty.
    jovXMLElement *saveViewable(jovSavedImages *images, jovXMLElement *parentElement, jovOutputStream *errors);

    // Lists pairs of overlapping children ("<id> - A(x:l-r, y:t-b), B(...)").
    // With visibleOnly only visible children count; otherwise hidden ones too.
    // True when the list is not empty afterwards.
    bool findOverlappingChildren(std::vector<jovString> &list, bool visibleOnly, bool recurse);

    // Performs one action string of the viewable's own making for the bound
    // model; the action manager's result code. A lab load is queued. An
    // action of a viewable from outside (isFromOutside) is performed as a
    // page's.
    int performAction(jovString action);
    // Performs action text the viewable kept (a button's or a menu's) for the
    // bound model: as a page's when a page handed it over or the viewable
    // came from outside.
    int performAction(const vornik::KeptAction &kept);
    // The same, written in the place given (' in menu item "Lab > Grow"')
    // rather than in this view.
    int performAction(const vornik::KeptAction &kept, const jovString &place);
    // The same for the model given, where no viewable performs.
    static int performKept(const vornik::KeptAction &kept, vornik::ActionQueueKey *model, bool fromOutside);
    // Performs an action string for the model with the origin given: through
    // performOutsideAction when from outside, else as the lab window's own.
    // place: where it is written, for messages naming it.
    static int performWithOrigin(const jovString &action, vornik::ActionQueueKey *model, bool fromOutside,
                                 const jovString &place = jovString());
    // Where this view's actions are written, for messages naming it
    // (' in view "Grow"'); empty for a view without an id.
    jovString actionPlace() const;

    // ---- resize children ----

    // Things placed in the view at positions relative to its size; the view
    // host calls updateResizeChildren after each resize.
    void addResizeChild(jovResizeChild *child);
    void removeResizeChild(jovResizeChild *child);
    const std::vector<jovResizeChild *> &getResizeChildren() const { return mResizeChildren; }
    void updateResizeChildren();

    // ---- the registry and class-wide operations ----

    // Gives the viewable a ViewId in the registry: the entry of its old id is
    // removed (whichever viewable it names); with a non-empty id, a duplicate
    // is alerted when asked, the viewable registers as an actor and the
    // registry finds it (the newest of a duplicate). An empty id only removes.
    static void registerViewable(const jovString &id, jovViewable *viewable, bool warnAboutDuplicates);
    // Null for an empty id or one not in the registry.
    static jovViewable *getViewableForId(const jovString &id);
    // Empties the registry (at each lab load).
    static void clearViewables();

    // Configuration strings for native widgets: "{key:value}" pieces. The map
    // keeps values as written; true when it is not empty.
    static bool parseConfigString(const jovString &text, std::map<jovString, jovString> &map);
    // Applies autoFillBackground, backgroundColor, enabled, font, rect
    // (screenRect, geometry) and visible, in any letter case; the map parsed.
    static std::map<jovString, jovString> configureWidget(QWidget *widget, const jovString &text);
    // The value trimmed; false when the key is absent.
    static bool getConfigValue(const std::map<jovString, jovString> &map, const jovString &key, jovString &value);

    // Drag bookkeeping: on a press the cursor position is noted; otherwise
    // the translation since the press and since the last call.
    static void registerMousePosition(bool pressed);
    // Hides the recorded context-button panel and raises its view.
    static void hideContextButtons();

    static jovViewableServices &services();

    // ViewId -> viewable, not owning.
    static std::map<jovString, jovViewable *> sIdViewMap;
    static jovPosition sMouseDownLoc;
    static jovPosition sMouseTrans;
    static jovPosition sMouseTransSinceLast;
    static QWidget *sActiveContextDialog;
    static jovViewable *sContextDialogParent;

protected:
    // A viewable from outside performs its listener actions as a page's.
    ActionPerformer listenerActionPerformer() const override;
    // Takes the id without entering the registry: controls made by code
    // (tab buttons, add and delete buttons) carry ids their owner looks at.
    void setViewIdUnregistered(const jovString &id) { mViewId = id; }
    // Set by the view host's constructor to the view itself.
    void setHostView(jovView *self) { mHostView = self; }
    // The view host's transparency: whether its background is left unfilled.
    // Only viewables carrying "jovView" use these.
    virtual void setViewTransparent(bool transparent) { mViewTransparent = transparent; }
    virtual bool isViewTransparent() const { return mViewTransparent; }

private:
    void placeInParentLayout(jovXMLElement *element, const jovRect &screenRect);
    void storeCursor(const jovString &mode, const QCursor &cursor);
    void showCursorForMode();

    jovString mViewId;
    jovView *mHostView = nullptr;
    jovViewable *mParent = nullptr;
    QWidget *mWidget = nullptr;
    float mAspectRatio = -1.0f;
    bool mStacked = false;
    jovViewable *mActivePage = nullptr;
    std::set<jovString> mTypeNames;
    jovGraphicsTool *mDrawTool = nullptr;
    jovString mLabelFontName;
    bool mQuitting = false;
    std::map<jovString, std::unique_ptr<QCursor>> mCursors;
    jovString mFontName;
    std::vector<jovViewable *> mChildren;
    std::map<jovString, jovContextMenuDelegate *> mContextMenuDelegates;
    std::vector<jovString> mContextMenuOptions;

    vornik::ActionQueueKey *mModel = nullptr;
    jovString mModelId;
    std::vector<jovResizeChild *> mResizeChildren;
    bool mViewTransparent = false;
    // performAction of its own text or of kept text a page handed over.
    int performOwnOrKept(jovString action, bool fromPage, const jovString &place);
    bool mFromOutside = sOutsideMakings > 0;
    static int sOutsideMakings;
};

} // namespace jovTools
