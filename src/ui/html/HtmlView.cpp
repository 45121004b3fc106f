#include "ui/html/HtmlView.h"

#include "action/ActionManager.h"
#include "action/ApplicationActions.h"
#include "app/lab/LabHost.h"
#include "app/runtime/VornikApp.h"
#include "jovTools/base/jovContentProblem.h"
#include "jovTools/base/jovPrompt.h"
#include "jovTools/events/ActionText.h"
#include "jovTools/events/ActorConfig.h"
#include "jovTools/files/jovFileUtils.h"
#include "jovTools/files/jovPageFiles.h"
#include "jovTools/files/jovTextFile.h"
#include "jovTools/ui/jovDataMark.h"
#include "jovTools/ui/jovTextEdit.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/values/jovPageAccess.h"
#include "jovTools/xml/jovXMLDocument.h"
#include "jovTools/xml/jovXMLElement.h"
#include "model/core/VisibleModel.h"
#include "ui/html/HtmlQtBridge.h"
#include "ui/html/HtmlViewWebEngine.h"
#include "ui/landscape/DrawTool.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QUrl>

#include <vector>

using jovTools::jovString;
using jovTools::jovXMLElement;

namespace vornik {

std::map<jovString, jovString> HtmlView::sTagPageMap;
float HtmlView::sHtmlZoom = 1.0f;

namespace {

const char *const kRefreshCurrentPage = "REFRESH_CURRENT_PAGE";
// The name by which an address means the local machine.
const char *const kLoopbackHost = "localhost";

HtmlView::ViewMaker &pageViewMaker()
{
    static HtmlView::ViewMaker maker;
    return maker;
}

jovString pageCurrentLab()
{
    return LabHost::get()->getCurrentLab();
}

// The folder modules are downloaded into: the program's own, "labs" in the
// per-user folder; empty while there is none.
jovString pageDownloadFolder()
{
    return appactions::downloadedModulesFolder();
}

jovString pageLabsFolder()
{
    const jovString base = LabHost::get()->getBaseDir();
    return base.IsEmpty() ? jovString() : base + "/labs";
}

// The text after the last "/" (all of it without one).
jovString pageFileName(const jovString &url)
{
    return url.AfterLast('/', false);
}

} // namespace

// ---------------------------------------------------------------------------
// construction

HtmlView::HtmlView(jovTools::jovViewable *parent, QWidget *widget, DrawTool *tool, jovXMLElement *element)
    : jovTools::jovViewable(parent, widget, tool), AbstractInterfacePanel(this, nullptr)
{
    addViewableType("HtmlView");
    addViewableType("InfoViewParent");
    HtmlView::configureWithXML(element);
    mBridge = std::make_unique<HtmlQtBridge>(this);
}

HtmlView::~HtmlView() = default;

void HtmlView::setViewMaker(ViewMaker maker)
{
    pageViewMaker() = std::move(maker);
}

HtmlView *HtmlView::create(jovTools::jovViewable *parent, DrawTool *tool, jovXMLElement *element, bool)
{
    HtmlView *view = pageViewMaker() ? pageViewMaker()(parent, tool) : new HtmlViewWebEngine(parent, tool, nullptr);
    if (view)
        view->configureWithXML(element);
    return view;
}

// ---------------------------------------------------------------------------
// the viewable

void HtmlView::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    mInstruction = element->getName().StartsWith("Instruction");
    jovTools::jovViewable::configureWithXML(element);
    AbstractInterfacePanel::configureWithXML(element);

    jovXMLElement *fixedZoom = element->getFirstChild("FixedHtmlZoom");
    mFixedZoom = fixedZoom && fixedZoom->getBoolValue(false);

    if (jovXMLElement *startPage = element->getFirstChild("StartPage")) {
        // The lab's page name keeps its tags ("$$_Lang_$$/intro.html"): they
        // are expanded as the lab's, or as a page's text in a view a page
        // made, and the name goes in as one value.
        const jovString written = startPage->getValue(false);
        const jovString page = isFromOutside() ? jovTools::jovDataHolder::expandAsPageText(written)
                                               : jovTools::jovDataHolder::replaceDataTagsWithData(written);
        const jovString action = ActionText("loadhtmlpage")
                                     .argTrimmed("page", page)
                                     .arg("viewid", getViewId())
                                     .words(mInstruction ? "*folder=instructions" : "*folder=html");
        ActionManager::PerformAction(action, dynamic_cast<ZylModel::VisibleModel *>(getBoundModel()), false,
                                     isFromOutside() ? ActionOrigin::Page : ActionOrigin::Program);
    } else if (jovXMLElement *source = element->getFirstChild("HtmlSrc")) {
        jovString path = LabHost::get()->getCurrentLabPath() + "/html/infoview.html";
        jovString text = source->getValue(false);
        // A page's view, or a source marked as a page's text (an info view
        // filled with a page's values), writes a page's file; the lab's own
        // source, the lab's.
        const bool pageText =
            jovTools::jovDataMark::landing(isFromOutside() || source->getAttributeValue("page") == "yes");
        if (jovTools::jovTextFile::writeTextToFile(path, text))
            jovTools::pagefiles::noteMadeFile(path, pageText);
        goToHtmlPage("infoview.html", jovString(), "html", true);
    }
}

void HtmlView::configureForScene(jovTools::ActorConfig *config, jovString sceneId)
{
    jovTools::jovViewable::configureForScene(config, sceneId);
    if (!config || config->page.IsEmpty())
        return;
    mSceneScript = config->onLoadJavascript;
    const auto request = scenePageRequest(config->page, sceneId, getViewId());
    goToHtmlPage(request.first, pageCurrentLab(), request.second, config->reloadHtml);
}

void HtmlView::listen(ListenerEvent event, void *source)
{
    // Only in a page the bridge serves: by now the view may show another
    // page, where the function's text would run as that page's script.
    if (mBridge && mBridge->servesCurrentPage()) {
        const jovString function = mBridge->getJavascriptCallbackFunction(event.getEventId());
        if (!function.IsEmpty())
            evaluateJavascript(pageEventScript(function, event));
    }
    jovTools::jovViewable::listen(event, source);
}

bool HtmlView::printViewable()
{
    return print();
}

void HtmlView::saveViewableSubclassData(jovXMLElement *, jovTools::jovSavedImages *) {}

jovString HtmlView::getViewableSaveType()
{
    return "HtmlView";
}

// ---------------------------------------------------------------------------
// links

bool HtmlView::shouldHandleUrlRequest(jovString &url)
{
    return shortenLinkRequest(url);
}

void HtmlView::handleUrlRequest(jovString request, const jovString &place)
{
    const jovString action = ActionText::given(request).argUnlessHeld("_htmlview", getViewId(), true);
    // A link starts its action as a button's click does: the field being
    // typed in beside the page is left first, so the action sees what it
    // shows. Nothing else does it when the link is followed while the field
    // keeps the keyboard focus: clicked by a page's script, or through the
    // page inspector's debugging port, which development mode opens.
    QPointer<QWidget> widget(getWidget());
    if (widget && jovTools::jovTextEdit::leaveFieldBeingTypedIn(widget->window()) && !widget)
        return;
    ActionManager::PerformAction(action, nullptr, true, ActionOrigin::Page, place);
}

jovString HtmlView::pagePlace(const QUrl &pageUrl)
{
    constexpr int kShown = 300;
    QString address = pageUrl.toString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
    if (address.size() > kShown)
        address = address.left(kShown) + QStringLiteral("...");
    return jovString(" from the page \"") + jovString(address) + "\"";
}

bool HtmlView::interceptLink(const jovString &url, const QUrl &pageUrl)
{
    jovString request = url;
    if (!shouldHandleUrlRequest(request))
        return false;
    performLinkFromPage(request, pageUrl, QUrl(url.toQString(), QUrl::TolerantMode));
    return true;
}

bool HtmlView::performLinkFromPage(const jovString &request, const QUrl &pageUrl, const QUrl &linkUrl)
{
    // The link's own address shows the document it was written in: a
    // relative link of a frame served from elsewhere resolves to that
    // server, even inside a local page.
    if (isLocalModuleContent(pageUrl) && linkUrl.isLocalFile()) {
        handleUrlRequest(request, pagePlace(pageUrl));
        return true;
    }
    const jovString link =
        linkUrl.isLocalFile() ? jovString() : jovString(", link ") + jovString(linkUrl.toString());
    jovTools::pageaccess::reportRefusal(jovString("Link refused (not local module content): the page ")
                                        + jovString(pageUrl.toString()) + link + ": " + request);
    return false;
}

void HtmlView::onPageLoadStarted()
{
    if (mBridge)
        mBridge->pageLoadStarted();
}

void HtmlView::onUrlLoaded(jovString)
{
    if (!mSceneScript.IsEmpty())
        evaluateJavascript(mSceneScript);
}

// ---------------------------------------------------------------------------
// pages

void HtmlView::goToHtmlPage(jovString page, jovString lab, jovString folder, bool reload)
{
    const bool refresh = page == kRefreshCurrentPage;
    jovString missing;
    const jovString url = resolvePageUrl(page, lab, folder, &missing);
    if (!missing.IsEmpty())
        jovTools::reportContentProblem(jovString("Page file not found: ") + missing);
    // A missing page is shown as the program's page named by the file's address.
    const jovString shown = missing.IsEmpty() ? url : jovString(QUrl::fromLocalFile(missing.toQString()).toString());
    if (refresh) {
        reloadPage();
    } else if (reload || pageFileName(getCurrentUrl()) != pageFileName(shown)) {
        if (missing.IsEmpty())
            goToUrl(url);
        else
            showMissingPage(missing);
    }
    updateViewable();
}

void HtmlView::showMissingPage(const jovString &path)
{
    goToUrl(jovString(QUrl::fromLocalFile(path.toQString()).toString()));
}

void HtmlView::goToInstructionPage(jovString page, jovString lab)
{
    goToHtmlPage(page, lab, "instructions", true);
}

void HtmlView::followLinkExternal(jovString url)
{
    VornikApp::openExternalBrowserToUrl(url);
}

jovString HtmlView::resolvePageUrl(jovString page, jovString lab, const jovString &folder, jovString *missingFile)
{
    const bool refresh = page == kRefreshCurrentPage;

    if (page.Last() == '$') {
        const int first = page.Find('$');
        const int last = page.FindLast('$');
        const jovString tag = last > first ? page.Sub(first + 1, last - first - 1) : jovString();
        auto it = sTagPageMap.find(tag);
        if (it != sTagPageMap.end())
            page = page.Left(first) + it->second;
        else
            jovTools::jovPrompt::alert(jovString(), jovString("Unable to find html file for symbolic tag: ") + tag);
    }

    if (page.Find('.') < 0 && !page.Contains(kLoopbackHost))
        page += ".html";

    if (refresh || page.StartsWith("file://"))
        return VornikApp::fixFileUrl(page);
    if (lab == "WEB" || page.StartsWith("http") || page.StartsWith("www."))
        return page.StartsWith("http") ? page : jovString("http://") + page;

    const jovString lowerLab = lab.ToLower();
    if (lab.IsEmpty() || lowerLab == "currentlab" || lowerLab == "current_lab")
        lab = pageCurrentLab();
    jovString inside;
    if (!lab.IsEmpty())
        inside += lab + "/";
    if (!folder.IsEmpty())
        inside += folder + "/";
    inside += page;

    // Of the files looked for, the one in the first folder that holds the
    // lab's module (else the last) is named when none is there.
    jovString lookedFor;
    bool inModule = false;
    for (const jovString &root : {pageDownloadFolder(), pageLabsFolder()}) {
        if (root.IsEmpty())
            continue;
        const jovString path = distillPath(root + "/" + inside);
        if (jovTools::jovFileUtils::fileExists(path))
            return VornikApp::getFileUrlPrefix() + absoluteFilePath(path);
        if (!inModule) {
            lookedFor = path;
            inModule = !lab.IsEmpty() && jovTools::jovFileUtils::isDir(root + "/" + lab);
        }
    }
    if (missingFile)
        *missingFile = absoluteFilePath(lookedFor);
    return jovString();
}

jovString HtmlView::absoluteFilePath(const jovString &path)
{
    const QString text = path.toQString();
    if (path.IsEmpty() || !QDir::isRelativePath(text))
        return path;
    return jovString(QDir::cleanPath(QDir::current().absoluteFilePath(text)));
}

jovString HtmlView::distillPath(jovString path)
{
    for (;;) {
        const int at = path.Find(jovString("../"));
        if (at < 0)
            break;
        jovString head = path.Left(at);
        const jovString tail = path.Sub(at + 2);
        if (!head.EndsWith("/"))
            break;
        head = head.Left(head.Length() - 1);
        const int slash = head.FindLast('/');
        head = slash < 0 ? jovString() : head.Left(slash);
        if (head.IsEmpty())
            break;
        path = head + tail;
    }
    return path;
}

bool HtmlView::shortenLinkRequest(jovString &url)
{
    if (!url.Contains("vornik?") && !url.Contains("vornik/?"))
        return false;
    url = url.AfterFirst('?');
    return true;
}

jovString HtmlView::pageEventScript(const jovString &function, const ListenerEvent &event)
{
    // A secret setting that changed is named to the page, its value is not.
    bool secret = false;
    for (const auto &argument : event.getArgs()) {
        if (argument.first.ToLower() == "setting" && jovTools::pageaccess::isSecretKey(argument.second))
            secret = true;
    }
    QJsonObject args;
    for (const auto &argument : event.getArgs()) {
        if (!(secret && argument.first.ToLower() == "value"))
            args.insert(argument.first.toQString(), argument.second.toQString());
    }
    QJsonObject object;
    object.insert(QStringLiteral("EventId"), event.getEventId().ToLower().toQString());
    object.insert(QStringLiteral("args"), args);
    return function + "(\n" + jovString(QJsonDocument(object).toJson(QJsonDocument::Indented)) + "\n);";
}

bool HtmlView::isLocalModuleContent(const QUrl &pageUrl)
{
    if (!pageUrl.isLocalFile())
        return false;
    const jovString page(pageUrl.toLocalFile());
    const jovString labs = pageLabsFolder();
    if (!labs.IsEmpty() && appactions::pathInsideFolders(page, {labs}))
        return true;
    // Of the download folder only the modules' folders: a file at its top
    // (an archive, a log, whatever a download left there) is no module's.
    const jovString downloads = pageDownloadFolder();
    return !downloads.IsEmpty() && appactions::pathInsideFolders(page, {downloads})
           && appactions::pathInsideFolders(jovString(QFileInfo(page.toQString()).absolutePath()), {downloads});
}

std::pair<jovString, jovString> HtmlView::scenePageRequest(jovString page, const jovString &sceneId,
                                                         const jovString &viewId)
{
    bool replaced = page.Replace(jovString("USE_SCENE_ID"), sceneId);
    if (!replaced)
        replaced = page.Replace(jovString("SCENE_ID"), sceneId);
    if (page.Contains("/"))
        return {page.AfterFirst('/'), page.BeforeFirst('/')};
    const bool instructions = viewId == "instructions" || page.StartsWith("$") || replaced;
    return {page, instructions ? jovString("instructions") : jovString("html")};
}

void HtmlView::loadPageTags(const jovString &labFolder, bool clear)
{
    if (clear)
        sTagPageMap.clear();
    const jovString path = labFolder + "/tag-filename_map.xml";
    if (!jovTools::jovFileUtils::fileExists(path))
        return;
    jovTools::jovXMLDocument document;
    if (!document.loadDocument(path, false))
        return;
    jovXMLElement *root = document.getFirstNonCommentElement();
    if (!root)
        return;
    for (jovXMLElement *entry : root->getChildren(jovString("TagFile"))) {
        jovXMLElement *tag = entry->getFirstChild("Tag");
        jovXMLElement *file = entry->getFirstChild("File");
        if (tag && file)
            sTagPageMap[tag->getValue(false)] = file->getValue(false);
    }
}

} // namespace vornik
