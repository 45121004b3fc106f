#pragma once
// The lab's page view: a viewable that shows one HTML page. It works out
// which file or address a page request means (page name, lab, folder,
// symbolic tags of the lab's "tag-filename_map.xml"), turns links that carry
// commands ("vornik?" and "vornik/?") into action strings, hands named events
// to the page functions registered for them, and owns the page bridge
// through which the page's scripts reach the lab.
//
// It knows nothing of the web engine: loading, scripts, printing and PDF
// output are the pure operations below, carried out by the web-engine page
// view (HtmlViewWebEngine), which create() builds for every page view.
//
// Pages reach a page view from the lab's interface description
// ("HtmlView", "InstructionView", "InstructionsView" elements with a
// "StartPage" or inline "HtmlSrc"), from scenes (the actor's "Page"), from
// the HTML actions ("loadhtmlpage", "loadinstructionpage", ...) and from
// links clicked in the page itself.
//
// Links that carry commands are performed with the page origin, so that the
// action system's refusals for pages apply, and only for pages that are local
// module content: files under the base folder's "labs" or under the download
// folder, or HTML set with such a base address; a link of a frame served
// from elsewhere inside such a page is not the page's. In any other page the
// link is refused all the same, nothing is performed and a log line names
// the page.
// Main thread only.

#include "jovTools/events/ListenerEvent.h"
#include "jovTools/spatial/jovPosition.h"
#include "jovTools/text/jovString.h"
#include "jovTools/ui/AbstractInterfacePanel.h"
#include "jovTools/ui/jovViewable.h"
#include "ui/shell/InfoViewParent.h"

#include <functional>
#include <map>
#include <memory>

class QUrl;
class QWebEnginePage;
class QWidget;

namespace jovTools {
class ActorConfig;
class jovView;
class jovXMLElement;
} // namespace jovTools

namespace vornik {

class DrawTool;
class HtmlQtBridge;

class HtmlView : public jovTools::jovViewable, public AbstractInterfacePanel, public InfoViewParent
{
public:
    // Builds the viewable on the parent, widget and drawing tool and the
    // panel part, configures it from the element (this class's own configuration: the object is
    // still being built) and makes the page bridge last.
    HtmlView(jovTools::jovViewable *parent, QWidget *widget, DrawTool *tool, jovTools::jovXMLElement *element);
    // Deletes the page bridge.
    ~HtmlView() override;

    HtmlView(const HtmlView &) = delete;
    HtmlView &operator=(const HtmlView &) = delete;

    // The page view of an interface element (null: none), configured on the
    // finished object: a web-engine page view on the parent and drawing tool.
    // The flag has no effect.
    static HtmlView *create(jovTools::jovViewable *parent, DrawTool *tool, jovTools::jovXMLElement *element,
                            bool webEngine = true);
    // Seam: what create() makes before configuring it (tests make page views
    // without the web engine). Empty: the web-engine page view.
    using ViewMaker = std::function<HtmlView *(jovTools::jovViewable *parent, DrawTool *tool)>;
    static void setViewMaker(ViewMaker maker);

    // ---- the viewable ----

    // The viewable's own scene handling, then the actor's page, if any (see
    // scenePageRequest), from the current lab with the actor's reload flag.
    void configureForScene(jovTools::ActorConfig *config, jovTools::jovString sceneId) override;
    // The common keys, the panel's child layout and children,
    // "FixedHtmlZoom", then "StartPage" (performed as
    // "loadhtmlpage" for this view) or else "HtmlSrc" (written to
    // "html/infoview.html" of the current lab and shown). Null: nothing.
    void configureWithXML(jovTools::jovXMLElement *element) override;
    // Hands the event to the page function registered for it, then to the
    // viewable. The function is a page's script: it runs only while the view
    // shows a page the bridge serves (HtmlQtBridge::servesCurrentPage).
    void listen(ListenerEvent event, void *source) override;
    // Prints the page.
    bool printViewable() override;
    // Page views save nothing of their own.
    void saveViewableSubclassData(jovTools::jovXMLElement *element, jovTools::jovSavedImages *images) override;
    jovTools::jovString getViewableSaveType() override;

    // ---- what the engine carries out ----

    virtual void goToUrl(jovTools::jovString url) = 0;
    // Shows, in place of the page file at the path, which is not there, the
    // program's short page a refused page shows (it names the page and offers
    // the way back); here the file's address is loaded, which the engine's
    // guard answers so.
    virtual void showMissingPage(const jovTools::jovString &path);
    // Shows the HTML text resolved against the base address.
    virtual void setHtml(jovTools::jovString html, jovTools::jovString baseUrl) = 0;
    virtual void reloadPage() = 0;
    // Repaints the view at once.
    virtual void refreshPage() = 0;
    virtual jovTools::jovString getCurrentUrl() = 0;
    // Runs the script in the page; the answer is the empty text.
    virtual jovTools::jovString evaluateJavascript(jovTools::jovString script) = 0;
    // Prints the page (on a later turn of the event loop).
    virtual bool print() = 0;
    // Renders the page as an A4 PDF with the margin (inches) and writes it to
    // the path when it is ready.
    virtual bool saveToPdf(jovTools::jovString path, float margin) = 0;
    // The engine's page object; null when there is none.
    virtual QWebEnginePage *getWebEnginePage() = 0;
    // A point of the view on the screen.
    virtual jovTools::jovPosition mapToGlobal(jovTools::jovPosition &point) = 0;

    // ---- hooks for subclasses ----

    virtual void onHide() {}
    // A press, a drag with a button held and a release in the page: the
    // point in the view, Shift and Control held, no view.
    virtual void onMouseDown(jovTools::jovPosition /*point*/, bool /*shift*/, bool /*control*/,
                             jovTools::jovView * /*view*/)
    {
    }
    virtual void onMouseDrag(jovTools::jovPosition /*point*/, bool /*shift*/, bool /*control*/,
                             jovTools::jovView * /*view*/)
    {
    }
    virtual void onMouseUp(jovTools::jovPosition /*point*/, bool /*shift*/, bool /*control*/,
                           jovTools::jovView * /*view*/)
    {
    }
    // Performs a link's action string with "*_htmlview=" and the view's id
    // appended, with no model, character replacement and the page origin,
    // after leaving the field of the view's window being typed in (as a
    // button's click does). place: the page it comes from (pagePlace), for
    // messages naming it.
    virtual void handleUrlRequest(jovTools::jovString request,
                                  const jovTools::jovString &place = jovTools::jovString());
    // Whether the link is a command (shortenLinkRequest); the URL is then
    // shortened to the action string.
    virtual bool shouldHandleUrlRequest(jovTools::jovString &url);
    // After a page has loaded: runs the scene's script, when there is one.
    virtual void onUrlLoaded(jovTools::jovString url);
    virtual void onUrlAboutToLoad(jovTools::jovString /*url*/) {}
    // As the view starts loading another page: the page functions registered
    // on the view are forgotten, whichever page registered them.
    void onPageLoadStarted();
    // Reads the page's plain text for speech; nothing here.
    virtual void loadSpeakableText() {}

    // ---- pages ----

    // Loads a page (resolvePageUrl); with reload false a page whose file name
    // (after the last "/") is the one shown is not loaded again;
    // "REFRESH_CURRENT_PAGE" reloads the page shown. Repaints in every case.
    // A page file that is not there is named as a problem of the lab's
    // content (jovContentProblem.h); the view then shows the program's short
    // page in its place (showMissingPage), with the way back to its page.
    void goToHtmlPage(jovTools::jovString page, jovTools::jovString lab, jovTools::jovString folder, bool reload);
    // A page of the lab's "instructions" folder, always loaded.
    void goToInstructionPage(jovTools::jovString page, jovTools::jovString lab);
    // Opens the address with the system's handler (the system browser).
    static void followLinkExternal(jovTools::jovString url);

    // The request of a link in a page: true when it is a command, which is
    // then performed (handleUrlRequest) when the page is local module
    // content and refused with a log line otherwise; false when the link is
    // an ordinary one the page may follow.
    bool interceptLink(const jovTools::jovString &url, const QUrl &pageUrl);
    // The gate of a command link (its action string and its full address)
    // from the page at the address: performed (true) when the page is local
    // module content and the link a file address (a link of a frame served
    // from elsewhere is not), else refused and logged.
    bool performLinkFromPage(const jovTools::jovString &request, const QUrl &pageUrl, const QUrl &linkUrl);

    // ---- the plain rules ----

    // The address a page request means: a symbolic tag ("...$tag$") replaced
    // through the tag map (an alert with an empty title when the map lacks
    // it); ".html" appended to a name without "." that does not name the
    // local host; web addresses ("http...", "www.", lab "WEB") as they are;
    // a refresh or a "file://" address unchanged; otherwise the file of the
    // lab (empty, "currentlab" or "current_lab": the current lab) and folder,
    // in the download folder before the base folder's "labs", with the file
    // address prefix (and an absolute path); empty when neither holds it,
    // and then, when asked, the file looked for: in the folder that holds
    // the lab's module, the base folder's "labs" when none does.
    static jovTools::jovString resolvePageUrl(jovTools::jovString page, jovTools::jovString lab,
                                              const jovTools::jovString &folder,
                                              jovTools::jovString *missingFile = nullptr);
    // A relative path (a base folder found from the working folder) made
    // absolute, as file addresses need it; other paths as they are.
    static jovTools::jovString absoluteFilePath(const jovTools::jovString &path);
    // The path with each "dir/../" step taken out while the step has a
    // folder before it; '../z.html' and '/a/../b' stay as they are.
    static jovTools::jovString distillPath(jovTools::jovString path);
    // True when the URL contains "vornik?" or "vornik/?" (exact case): the
    // URL becomes the text after its first "?".
    static bool shortenLinkRequest(jovTools::jovString &url);
    // The script that calls the page function with the event: the name,
    // "(\n", the indented JSON object {"EventId": the lower-cased id, "args":
    // every argument of the event as text}, "\n);".
    static jovTools::jovString pageEventScript(const jovTools::jovString &function, const ListenerEvent &event);
    // Whether a page at the address is local module content: a file under
    // the base folder's "labs", or inside a module's folder of the download
    // folder (never a file at the download folder's top).
    static bool isLocalModuleContent(const QUrl &pageUrl);
    // Where an action of the page at the address comes from, for messages
    // naming it: ' from the page "<address>"', without the address's query
    // and fragment, and at most 300 characters of it.
    static jovTools::jovString pagePlace(const QUrl &pageUrl);
    // The page and folder a scene's page request means: "USE_SCENE_ID"
    // replaced by the scene id, else "SCENE_ID"; a page with "/" names its
    // folder before the first "/"; otherwise "instructions" for the view
    // "instructions", a page beginning with "$" or a replaced id, else "html".
    static std::pair<jovTools::jovString, jovTools::jovString>
    scenePageRequest(jovTools::jovString page, const jovTools::jovString &sceneId, const jovTools::jovString &viewId);

    // The symbolic tags of the lab folder's "tag-filename_map.xml": each
    // "TagFile" with a "Tag" and a "File" (later entries of a tag replace
    // earlier ones), after emptying the map when asked. A missing file leaves
    // the map as it is.
    static void loadPageTags(const jovTools::jovString &labFolder, bool clear);

    // ---- state ----

    HtmlQtBridge *getBridge() const { return mBridge.get(); }
    bool isInstructionView() const { return mInstruction; }
    bool hasFixedZoom() const { return mFixedZoom; }
    const jovTools::jovString &getSceneScript() const { return mSceneScript; }

    // Symbolic tag -> page file name, of the lab loaded last.
    static std::map<jovTools::jovString, jovTools::jovString> sTagPageMap;
    // The zoom factor shared by every page view without a fixed zoom.
    static float sHtmlZoom;

private:
    std::unique_ptr<HtmlQtBridge> mBridge;
    bool mInstruction = false;
    bool mFixedZoom = false;
    jovTools::jovString mSceneScript;
};

} // namespace vornik
