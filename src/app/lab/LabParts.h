#pragma once
// The parts of a lab load. Loading a lab runs an ordered list of parts; each
// part clears what the previous lab left and then loads its share of the new
// lab's description. The runtime's own parts (properties, scenes, models,
// statistics, combo actions, scene actions, ...) are built in; every other
// subsystem (main window and menus, drawing tool, landscape, access menus,
// info windows, sounds, keystrokes, views, data formatters, instrumentation)
// registers its part once at start-up, at its place in the order below.
// A place without a registered part is skipped; when the lab's description
// holds an element only that part reads, development mode prints one line
// naming it.

#include "jovTools/text/jovString.h"

#include <functional>
#include <utility>
#include <vector>

namespace jovTools {
class jovXMLElement;
}

namespace vornik {

// What a part is given: the lab being loaded.
struct LabContext
{
    jovTools::jovString module;       // the module's name
    jovTools::jovString moduleFolder; // the lab path: the module's folder
    jovTools::jovString experiment;   // the experiment (section folder) name
    // The interface description roots, in order (owned by the loader), and
    // the files they were read from (entry i names root i).
    std::vector<jovTools::jovXMLElement *> roots;
    std::vector<jovTools::jovString> files;
    // Set when a file of the description was missing or did not read (and
    // has been named): what the lab lacks may have stood in it.
    bool descriptionIncomplete = false;
    bool hasWindow = false;
    // Whether the application can play sounds.
    bool hasSoundManager = false;
    // The lab's window title, worked out before the title part runs.
    jovTools::jovString windowTitle;
    // Set by the part that builds the window's views when the lab has no
    // main panel: the window then has nothing to show.
    bool noMainPanel = false;

    jovTools::jovString experimentFolder() const { return moduleFolder + "/" + experiment; }
};

struct LabPart
{
    int order = 0;
    jovTools::jovString name;
    // Runs only when the program has a window.
    bool windowOnly = false;
    // Each may be empty.
    std::function<void(LabContext &)> clear;
    std::function<void(LabContext &)> load;
};

// Places in the load sequence, with the part names the loader expects there.
namespace laborder {
constexpr int Properties = 100;           // runtime
constexpr int Scenes = 200;               // runtime
constexpr int MainWindowHidden = 300;     // "main window hidden" (window)
constexpr int ImagesCleared = 400;        // runtime
constexpr int Models = 500;               // runtime
constexpr int Statistics = 600;           // runtime
constexpr int DrawTool = 700;             // "draw tool": empties it, loads the roots' fonts (window)
constexpr int FocusView = 710;            // "focus view" (window); none is needed: hiding the window drops the focus
constexpr int WaitCursor = 720;           // runtime (window)
constexpr int WindowTitle = 730;          // runtime works out and prints the title (window)
constexpr int WindowTitleShown = 735;     // "window title": shows LabContext::windowTitle (window)
constexpr int AccessMenus = 745;          // "access menus" (window)
constexpr int Menus = 755;                // "menus": custom menus, else the default ones (window)
constexpr int ModelsStopped = 800;        // runtime
constexpr int Timers = 810;               // runtime
constexpr int LabImages = 905;            // "lab images" (window)
constexpr int Sounds = 915;               // "sounds" (window; only with a sound manager)
constexpr int InfoWindows = 925;          // "info windows" (window)
constexpr int ComboActions = 1000;        // runtime
constexpr int SharedComboActions = 1010;  // runtime
constexpr int PageTags = 1100;            // "page tags" (window)
constexpr int LandscapeSelection = 1110;  // "landscape selection" (window)
constexpr int TransplantDefault = 1120;   // "transplant default" (window)
constexpr int DrawToolTraits = 1210;      // "draw tool traits" (window)
constexpr int DrawScales = 1220;          // "draw scales" (window)
constexpr int ViewRegistry = 1230;        // "view registry" (window)
constexpr int FloatingWindows = 1240;     // "floating windows" (window)
constexpr int BreedingTemplates = 1250;   // "breeding templates" (window)
constexpr int DoSteppersDisabled = 1260;  // runtime (window)
constexpr int PanelGroups = 1270;         // "panel groups" (window); none is needed: a group name lives on its panel
constexpr int AudioGraphs = 1280;         // "audio graphs" (window)
constexpr int Keystrokes = 1290;          // "keystrokes" (window)
constexpr int Views = 1310;               // "views": builds the lab's views from the roots (window)
constexpr int AudibleMenu = 1320;         // "audible menu" (window)
constexpr int StatusMessageCleared = 1330;// runtime (window)
constexpr int TableFormatters = 1400;     // "table formatters"
constexpr int EventLog = 1410;            // "event log": clears the instrumentation log
constexpr int Queues = 1420;              // runtime
constexpr int SceneActions = 1500;        // runtime
constexpr int MainWindowShown = 1600;     // "main window shown" (window)
constexpr int Steppers = 1700;            // runtime
constexpr int LoadFinished = 1710;        // runtime: actions are no longer held
constexpr int AccessMenuController = 1720;// "access menu controller"
} // namespace laborder

class LabParts
{
public:
    // Registers a part; a part of the same name is replaced.
    static void add(LabPart part);
    static void remove(const jovTools::jovString &name);
    static bool has(const jovTools::jovString &name);
    // The registered parts in order (equal places: in the order registered).
    static std::vector<LabPart> list();
    // Forgets every registered part.
    static void clear();
};

// What the lab's description holds for some parts, read the same way for all.
namespace labcontent {
// Each "AccessMenuItem" with a non-empty "Text": the text and the item.
std::vector<std::pair<jovTools::jovString, jovTools::jovXMLElement *>> accessMenuItems(const LabContext &lab);
// Each "Image" of each "LabImages" with both "Name" and "File": (file, name).
std::vector<std::pair<jovTools::jovString, jovTools::jovString>> labImages(const LabContext &lab);
// The sound folders: the shared one, the module's, the experiment's.
std::vector<jovTools::jovString> soundFolders(const LabContext &lab, const jovTools::jovString &baseDir);
// The last "AllowTransplantLastIndiv" of the roots starts with "t" or "T".
bool allowTransplantLastIndiv(const LabContext &lab);
} // namespace labcontent

} // namespace vornik
