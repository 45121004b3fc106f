#pragma once
// What lab loading and scene changes call in the subsystems built on top of
// the runtime: the main window and its menus, the drawing tool, access menus,
// info windows, page tags, the landscape's defaults, the view registry, the
// interface builder, keystrokes, sounds, the table data formatters and the
// instrumentation log.
//
// Each subsystem installs its entries once at start-up. An empty entry stands
// for a part that is not there yet: the loader skips that step, and when the
// lab's description holds an element that only that part reads, development
// mode prints one line naming it.

#include "jovTools/text/jovString.h"

#include <functional>
#include <vector>

namespace jovTools {
class jovXMLElement;
}

namespace vornik {

using LabRoots = std::vector<jovTools::jovXMLElement *>;

struct LabServices
{
    // ---- main window ----

    // Whether the program runs with a window. Empty: the process-wide window flag.
    std::function<bool()> hasMainWindow;
    std::function<void(bool show)> showMainWindow;
    // Sets the window title and initialises the status bar.
    std::function<void(const jovTools::jovString &title)> setWindowTitle;
    std::function<void()> clearMenus;
    // Builds the lab menus from the roots' "CustomMenu" elements; false when none was built.
    std::function<bool(const LabRoots &roots)> loadCustomMenus;
    std::function<void()> initDefaultMenus;
    std::function<void()> deleteFloatingWindows;
    // Empties the view id registry and registers the main window's view as "MainWindow".
    std::function<void()> resetViewRegistry;
    // Builds the lab's views from the roots.
    std::function<void(const LabRoots &roots)> loadInterfaceObjects;
    std::function<void()> clearPanelGroups;
    // Shows a blink window over the main window (on every scene change).
    std::function<void()> createBlinkWindow;

    // ---- view toolkit and drawing tool ----

    // Creates or empties the drawing tool, marks its species images stale and
    // loads the fonts of every root.
    std::function<void(const LabRoots &roots)> resetDrawTool;
    std::function<void()> clearFocusView;
    // Loads an image file into the drawing tool under a name.
    std::function<void(const jovTools::jovString &file, const jovTools::jovString &name)> loadLabImage;
    // Empties the drawing tool's trait codes and species draw orders.
    std::function<void()> clearDrawToolTraitCodes;
    std::function<void(jovTools::jovXMLElement *root)> configureDrawTool;

    // ---- landscape ----

    std::function<void()> clearSelectedLandscape;
    std::function<void(bool allow)> setAllowTransplantLastIndivDefault;
    std::function<void()> clearDefaultDrawScales;
    // Called for every root, with its "DrawScales" element or null.
    std::function<void(jovTools::jovXMLElement *drawScales)> loadDefaultDrawScales;

    // ---- access, pages, keys, audible graphs ----

    std::function<void()> clearAccessMenus;
    // Builds an access-menu item from an "AccessMenuItem" element and adds it under the text.
    std::function<void(const jovTools::jovString &text, jovTools::jovXMLElement *item)> addAccessMenu;
    std::function<void()> createAccessMenuController;
    std::function<void(const jovTools::jovString &labPath, bool emptyFirst)> loadPageTags;
    std::function<void()> clearKeystrokes;
    std::function<void(jovTools::jovXMLElement *root)> loadKeystrokes;
    std::function<void()> clearAudioGraphs;
    std::function<void()> configureAudibleMenu;

    // ---- lab tool views ----

    // Closes the open info windows and deletes their configurations.
    std::function<void()> clearInfoWindows;
    std::function<void(const LabRoots &infoWindows)> loadInfoConfigs;
    std::function<void(const jovTools::jovString &name)> setCurrentInfoConfig;
    std::function<void(jovTools::jovXMLElement *root)> loadBreedingTemplates;

    // ---- sounds (used only when the application has a sound manager) ----

    // Empties the sound folders and deletes the sounds that are not protected.
    std::function<void()> clearSounds;
    std::function<void(const jovTools::jovString &folder)> addSoundDir;
    // Called for every root, with its "LabSounds" element or null.
    std::function<void(jovTools::jovXMLElement *labSounds)> configureSounds;

    // ---- data formatters and instrumentation ----

    std::function<void()> clearTableFormatters;
    std::function<void(jovTools::jovXMLElement *root)> loadTableFormatters;
    // Clears the instrumentation log; a non-empty id starts a fresh logged scene.
    std::function<void(const jovTools::jovString &sceneId)> clearEventLog;
    // Starts a new logged scene.
    std::function<void(const jovTools::jovString &sceneId)> enterLoggedScene;
};

// The process-wide services.
LabServices &labServices();

} // namespace vornik
