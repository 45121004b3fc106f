/*
 * Turns the tab, note and info-view commands into calls on the views their id arguments name; a
 * handler returns 0 when done and 1 when a view is not found or a step is refused. Saving and
 * loading share the same rules for folder and file names, and loading may first run the save with
 * the same action. Files are touched inside a PageReads or PageWrites scope, and its passed() is
 * asked once the work is finished. Checks on a page's rights come before the folder, file or note
 * they guard is made.
 */
#include "ui/commands/TabCommands.h"

#include "action/Action.h"
#include "action/ApplicationActions.h"
#include "action/Commands.h"
#include "action/PageFiles.h"
#include "app/runtime/VornikApp.h"
#include "jovTools/base/jovPrompt.h"
#include "jovTools/files/jovFileUtils.h"
#include "jovTools/spatial/jovColor.h"
#include "jovTools/spatial/jovRect.h"
#include "jovTools/ui/jovGraphicsTool.h"
#include "jovTools/ui/jovNoteView.h"
#include "jovTools/ui/jovTabView.h"
#include "jovTools/ui/jovView.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/values/jovPageAccess.h"
#include "jovTools/xml/jovXMLElement.h"
#include "ui/commands/CommandArguments.h"
#include "ui/commands/PagePictures.h"
#include "ui/shell/InfoView.h"
#include "ui/shell/InfoViewParent.h"

#include <QDir>
#include <QImage>

#include <cmath>
#include <memory>

using jovTools::jovString;
using jovTools::jovTabView;
using jovTools::jovViewable;

namespace vornik {

// Returns a reference to a function-local static, so assigning to the result changes the folder
// for later calls. The stored function runs on each use, so the path is not fixed at registration.
std::function<jovString()> &tabSaveFolder()
{
    static std::function<jovString()> folder = [] { return VornikApp::getSaveDir(); };
    return folder;
}

namespace tabcommands {

const char *const kNoteExtension = ".jovnote";
const char *const kNoteFilter = "*.jovnote";

using commandarguments::arg;

// While one lives, the views made for a page's action (or from a page's
// text: a template's name or an id a page chose) are the page's: their kept
// actions run with the page's limits, whoever sets them going.
class PageMaking
{
public:
    // When none of the three cases holds, the pointer stays null and the object has no effect. The
    // action is dereferenced unless fromPagesText is true, so it must not be null.
    PageMaking(const Action *action, bool fromPagesText)
    {
        if (fromPagesText || action->getOrigin() == ActionOrigin::Page || jovTools::pageaccess::inPageScope())
            mMaking = std::make_unique<jovViewable::OutsideMaking>();
    }

private:
    std::unique_ptr<jovViewable::OutsideMaking> mMaking;
};

// An unknown id, an empty id and a view of another type all give null, so callers need just one
// test.
jovTabView *tabViewWithId(const jovString &id)
{
    jovViewable *viewable = id.IsEmpty() ? nullptr : jovViewable::getViewableForId(id);
    return viewable && viewable->isViewableType("TabView") ? dynamic_cast<jovTabView *>(viewable) : nullptr;
}

// An empty name and any name starting with "CHOOSE_" both open a file dialog, in saving and in
// loading.
bool choosesFile(const jovString &fileName)
{
    return fileName.IsEmpty() || fileName.StartsWith("CHOOSE_");
}

// The folder's name also serves as the suggested file name in saveTabs: "tabs" suggests
// tabs/tabs.jovnote in the save folder.
jovString folderArg(Action *action)
{
    const jovString folder = arg(action, "folder");
    return folder.IsEmpty() ? jovString("tabs") : folder;
}

jovString noteFolder(const jovString &folder)
{
    return tabSaveFolder()() + "/" + folder;
}

// The 8 is the length of ".jovnote" and must change with it. Case is ignored, so "a.JOVNOTE"
// counts as having the extension.
bool endsWithNoteExtension(const jovString &path)
{
    return path.Length() >= 8 && path.Right(8).ToLower() == kNoteExtension;
}

// "week1" becomes "week1.jovnote", while "week1.JOVNOTE" is kept as it is.
jovString withNoteExtension(const jovString &path)
{
    return endsWithNoteExtension(path) ? path : path + kNoteExtension;
}

// A file name given without a dialog is a file of the note folder.
jovString givenNotePath(const jovString &folder, const jovString &fileName)
{
    // A name starting with "/" is a full path, and the folder plays no part in it. Otherwise
    // "week1" with folder "tabs" becomes tabs/week1.jovnote under the save folder.
    if (fileName.StartsWith("/"))
        return withNoteExtension(fileName);
    return withNoteExtension(noteFolder(folder) + "/" + fileName);
}

// The folder is checked before anything is created, and the final path again before it is written,
// because a dialog or a full path can lead out of that folder.
int saveTabs(Action *action)
{
    const jovString folder = folderArg(action);
    const jovString fileName = arg(action, "filename");
    jovTabView *tabs = tabViewWithId(arg(action, "tabview"));
    if (!tabs)
        return 1;
    // A page makes the note folder and saves only where pages write files
    // (appactions::pageMayWrite): never outside the save folder, nor in a
    // lab module folder.
    const jovString start = noteFolder(folder);
    if (!appactions::pageMayWrite(action, start))
        return 1;
    jovString target;
    if (choosesFile(fileName)) {
        {
            // The folder is made first so that the dialog has a place to open in. The inner block
            // ends the write scope before the dialog waits for the user.
            appactions::PageWrites writes(action);
            jovTools::jovFileUtils::createDir(start);
        }
        target = jovTools::jovPrompt::askForFile(true, jovString(), start + "/" + folder + kNoteExtension,
                                                 kNoteFilter, false, false);
        // A cancelled dialog, or an answer holding a comma, ends the command with nothing saved.
        if (target.IsEmpty() || target.Contains(","))
            return 1;
        // The prompt appends the extension unless the name ends in it exactly;
        // a name ending in it in other letters keeps its own ending.
        const jovString before = target.Left(target.Length() - 8);
        // For example, "a.JOVNOTE.jovnote" goes back to "a.JOVNOTE", but "a.jovnote.jovnote" is
        // left alone, because there the part before the last extension already ends in it exactly.
        if (target.EndsWith(kNoteExtension) && endsWithNoteExtension(before) && !before.EndsWith(kNoteExtension))
            target = before;
    } else {
        target = givenNotePath(folder, fileName);
    }
    target = withNoteExtension(target);
    // Only here is the final path known, whether it came from the dialog or from the action.
    if (!appactions::pageMayWrite(action, target))
        return 1;
    appactions::PageWrites writes(action);
    if (!choosesFile(fileName))
        jovTools::jovFileUtils::createDir(start);
    if (!tabs->saveTabs(target)) {
        // The answer is not used: the save has failed, and the command returns 1 either way.
        writes.passed();
        jovTools::jovPrompt::alert("Save Error", jovString());
        return 1;
    }
    // Even when saveTabs() succeeded, the command fails if the page's writes did not pass.
    return writes.passed() ? 0 : 1;
}

int loadTabs(Action *action)
{
    jovTabView *tabs = tabViewWithId(arg(action, "tabview"));
    if (!tabs)
        return 1;
    const jovString fileName = arg(action, "filename");
    const jovString folder = folderArg(action);
    // The question comes before a file is chosen. A save that fails or is cancelled stops the
    // command, so the current tabs are not replaced while the user believes them saved.
    const bool save = jovTools::jovPrompt::askYesNoQuestion(
        "Save Tabs?", jovString("Did you want to save current ") + folder + " before loading new ones?", false);
    if (save && saveTabs(action) != 0)
        return 1;
    jovString path;
    if (choosesFile(fileName)) {
        path = jovTools::jovPrompt::askForFile(false, "Open", noteFolder(folder), kNoteFilter, false, false);
        if (path.IsEmpty())
            return 1;
    } else {
        path = givenNotePath(folder, fileName);
    }
    // A page reads the archive, and what its pages read, only where pages
    // read files; so does an archive from where a page writes files, whoever
    // loads it.
    appactions::PageReads reads(action);
    // Declared outside the block so that the result outlives outsideReads, which covers just the
    // loading itself.
    bool loaded = false;
    {
        const appactions::PageFileReads outsideReads(appactions::pageCouldHaveWritten(path));
        loaded = tabs->loadTabs(path);
    }
    // Asked before the load's own result, so a refused read ends the command without the "Unable
    // to load" box.
    if (!reads.passed())
        return 1;
    if (!loaded) {
        jovTools::jovPrompt::alert(jovString("Unable to load: ") + path, jovString());
        return 1;
    }
    return 0;
}

// Three or four floats from 0 to 1: red, green, blue and alpha (1 when missing).
jovTools::jovColor colourArg(const jovString &text)
{
    // Parts are taken by position and those after the fourth are ignored: "1,0.5" gives red 1,
    // green 0.5, blue 0 and alpha 1. Values are not clamped here.
    const QList<QByteArray> parts = QByteArray(text.toCString(), text.Length()).split(',');
    auto part = [&](int i, float whenMissing) {
        return i < parts.size() ? float(jovString(parts[i]).ToDouble(nullptr)) : whenMissing;
    };
    return jovTools::jovColor(part(0, 0.0f), part(1, 0.0f), part(2, 0.0f), part(3, 1.0f));
}

int createNote(Action *action)
{
    // "parentview" wins; "parent" is read only when it is empty.
    jovString parentId = arg(action, "parentview");
    if (parentId.IsEmpty())
        parentId = arg(action, "parent");
    jovViewable *parentViewable = parentId.IsEmpty() ? nullptr : jovViewable::getViewableForId(parentId);
    auto *parent = parentViewable && parentViewable->isViewableType("jovView")
                       ? dynamic_cast<jovTools::jovView *>(parentViewable)
                       : nullptr;
    if (!parent)
        return 1;
    // Asked before the note exists, so a refusal leaves no half-made note in the parent.
    if (!pageMayShowPictures(action, parent->getDrawTool(), {arg(action, "resizecornerimage")}))
        return 1;
    // A non-empty id registers the note as a view and as a data holder.
    const jovString id = arg(action, "id");
    // Stays null without an id. The note's constructor gets a borrowed pointer, and the
    // description is freed when this command returns.
    std::unique_ptr<jovTools::jovXMLElement> description;
    if (!id.IsEmpty()) {
        description.reset(new jovTools::jovXMLElement("Note"));
        description->addElement(new jovTools::jovXMLElement("Id", id));
    }
    auto *note = new jovTools::jovNoteView(parent, description.get());
    // The parent's default note is copied first, so that the action's own arguments, applied
    // below, win over it.
    if (auto *prototype = dynamic_cast<jovTools::jovNoteView *>(parent->getDefaultNote()))
        note->copyValuesFromPrototype(prototype);
    const jovString rect = arg(action, "rect");
    if (!rect.IsEmpty())
        note->setRect(jovTools::jovRect(rect));
    const jovString colour = arg(action, "backgroundcolor");
    if (!colour.IsEmpty())
        note->setBackgroundColor(colourArg(colour));
    const jovString font = arg(action, "font");
    if (!font.IsEmpty())
        note->setFont(font);
    const jovString text = arg(action, "text");
    if (!text.IsEmpty()) {
        note->setData(text);
        note->markWriter();
    }
    const jovString cornerSize = arg(action, "resizecornersize");
    if (!cornerSize.IsEmpty())
        note->setCornerSize(int(cornerSize.ToDouble(nullptr)));
    const jovString cornerColour = arg(action, "resizecornercolor");
    if (!cornerColour.IsEmpty())
        note->setCornerColor(colourArg(cornerColour));
    const jovString cornerImage = arg(action, "resizecornerimage");
    jovTools::jovGraphicsTool *tool = parent->getDrawTool();
    // Runs after "resizecornersize" so that the picture's longer side decides: a 16 by 24 picture
    // gives corner size 24. A picture that is not found, or has neither width nor height, leaves
    // the corner as set above.
    if (!cornerImage.IsEmpty() && tool) {
        if (QImage *image = tool->getImage(cornerImage)) {
            if (image->width() > 0 || image->height() > 0) {
                note->setCornerImage(cornerImage);
                note->setCornerSize(std::max(image->width(), image->height()));
            }
        }
    }
    note->show();
    if (arg(action, "edit").ToBool(nullptr))
        note->startEditing();
    else
        note->finishEditing();
    return 0;
}

int createInfoView(Action *action)
{
    // Must stay alive until createInfoView() has returned, so that the views it makes are covered.
    const PageMaking making(action, false);
    jovViewable *parent = jovViewable::getViewableForId(arg(action, "parent"));
    auto *holder = dynamic_cast<InfoViewParent *>(parent);
    // The cast of a null parent gives a null holder, so the type test is reached only with a real
    // parent.
    if (!holder || !parent->isViewableType("InfoViewParent"))
        return 1;
    const jovString position = arg(action, "position");
    // The text holds x and y around one comma: "120,45" gives the point (120, 45).
    const jovTools::jovPosition point(float(position.BeforeFirst(',', false).ToDouble(nullptr)),
                                      float(position.AfterFirst(',', true).ToDouble(nullptr)));
    return holder->createInfoView(parent, point, arg(action, "template")) ? 0 : 1;
}

void registerTabCommands()
{
    Commands::add({
        {"activatetab", [](Action *action) {
            jovTabView *tabs = tabViewWithId(arg(action, "tabview"));
            if (!tabs)
                return 1;
            const jovString index = arg(action, "index");
            // An index wins over a label. Actions count tabs from 1 and the view from 0, so "1"
            // activates tab 0.
            if (!index.IsEmpty()) {
                tabs->activateTab(int(index.ToDouble(nullptr)) - 1);
                return 0;
            }
            const jovString label = arg(action, "label");
            if (label.IsEmpty())
                return 1;
            return tabs->activateTab(label) ? 0 : 1;
        }},
        {"addtab", [](Action *action) {
            jovTabView *tabs = tabViewWithId(arg(action, "tabview"));
            if (!tabs)
                return 1;
            // Must be declared before the template and view id are read, since it tells whether
            // reading them took in a page's text; the answer then decides about PageMaking.
            const jovTools::jovDataHolder::PageTextWatch givenWatch;
            const jovString templateName = arg(action, "template");
            const jovString viewId = arg(action, "viewid");
            const PageMaking making(action, givenWatch.tookIn());
            return tabs->addTabFromTemplate(templateName, arg(action, "label"), viewId) ? 0 : 1;
        }},
        {"removetab", [](Action *action) {
            jovTabView *tabs = tabViewWithId(arg(action, "tabview"));
            if (!tabs)
                return 1;
            const jovString index = arg(action, "index");
            const jovString prompt = arg(action, "prompt");
            // No index, or "active" in any case, removes the tab in front. A number counts from 1,
            // so "2" deletes tab 1 of the view.
            if (index.IsEmpty() || index.ToLower() == "active")
                tabs->deleteActiveTab(prompt);
            else
                tabs->deleteTab(int(index.ToDouble(nullptr)) - 1, prompt);
            return 0;
        }},
        {"savetabs", saveTabs},
        {"loadtabs", loadTabs},
        {"createnote", createNote},
        {"createinfoview", createInfoView},
    });
}

} // namespace tabcommands

void registerTabCommands()
{
    // The qualifier is needed: without it this function would call itself.
    tabcommands::registerTabCommands();
}

} // namespace vornik
