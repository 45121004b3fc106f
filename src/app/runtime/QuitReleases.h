#pragma once
// The releases made while quitting, after the action manager has gone. Each
// subsystem registers its own release once at start-up, at its place in the
// order; the application object adds its own steps (its updater, the data
// holders) when it quits and runs them all in order. Releases at the same
// place run in the order they were registered. The runtime's own releases
// (the data formatters, the combo actions, the scenes, the calculators and
// the memory of a page's clipboard texts) are registered from the start.

#include "jovTools/text/jovString.h"

#include <functional>
#include <vector>

namespace vornik {

// Places in the quitting order.
namespace quitorder {
constexpr int DataFormatters = 100;
constexpr int EventLogger = 200;
constexpr int Uploader = 300; // kept free: the program makes no uploader
constexpr int MidiPlayer = 400;
constexpr int ComboActions = 500;
constexpr int NetworkUtils = 600;
constexpr int Speech = 700;
constexpr int AppUpdater = 750; // the application object's own updater
constexpr int DrawTool = 800;
constexpr int Calculators = 900;
constexpr int LayoutDialog = 1000;
constexpr int ViewRendererFactory = 1100;
constexpr int DataHolders = 1150; // the application object clears the data holders
constexpr int InfoWindows = 1200;
constexpr int InfoConfigs = 1300;
constexpr int BreedingTemplates = 1400;
constexpr int AccessMenus = 1500;
// After the web pages (AccessMenus + 10): the texts a page put on the
// clipboard that the memory's file could not take yet are added to it.
constexpr int PageTextMemory = 1600;
} // namespace quitorder

struct QuitRelease
{
    int order = 0;
    jovTools::jovString name;
    std::function<void()> release;
};

class QuitReleases
{
public:
    // Registers a release under a name; a release of the same name is replaced
    // (and moves to the new place).
    static void add(int order, const jovTools::jovString &name, std::function<void()> release);
    static void remove(const jovTools::jovString &name);
    // The registered releases in the order they run.
    static std::vector<QuitRelease> list();
    // Runs the registered releases and the extra ones, merged by order.
    static void runAll(std::vector<QuitRelease> extra = {});
    // Forgets every release, then registers the runtime's own again.
    static void reset();
};

} // namespace vornik
