#pragma once
// Loads a lab module and one of its experiments: resolves the module folder,
// chooses the experiment, asks before reloading what is shown, collects the
// interface description roots, then runs the lab parts in their order (the
// runtime's own and those the other subsystems registered, see LabParts.h),
// each clearing what the previous lab left and loading its share, between the
// events "AboutToLoadExperiment" and "ExperimentLoaded". Actions performed while it loads are held by the action
// manager and run on a later tick.
//
// The application object makes one loader per load; the interface roots live
// as long as the loader.

#include "jovTools/events/Broadcaster.h"
#include "jovTools/text/jovString.h"

#include <vector>

namespace jovTools {
class jovXMLElement;
}
namespace ZylModel {
class VisibleModel;
}

namespace vornik {

class Action;
struct LabContext;
struct LabLoadStep;

class ExperimentLoader : public jovTools::Broadcaster
{
public:
    ExperimentLoader();
    ~ExperimentLoader() override;

    ExperimentLoader(const ExperimentLoader &) = delete;
    ExperimentLoader &operator=(const ExperimentLoader &) = delete;

    // Returns the model it is given.
    virtual ZylModel::VisibleModel *getModelForAction(Action *action, ZylModel::VisibleModel *model);

    // Loads the lab. The lab path is a folder, a bare module name, or empty
    // (the current lab); an empty experiment is chosen from "exps.xml" or
    // the folders "Section_0", "Section_1". False when nothing was loaded.
    bool loadLabAtPath(jovTools::jovString labPath, jovTools::jovString experiment, bool askReload);
    // Whether the load ran to its end with a lab window: false before, when
    // it stopped early or when the window found no main panel to show.
    bool labWindowBuilt() const { return mLabWindowBuilt; }

    // The interface description roots of the lab, in order; the caller owns
    // them. A file that is missing or does not read is named (see
    // descriptionIncomplete).
    std::vector<jovTools::jovXMLElement *> createInterfaceElements(const jovTools::jovString &labPath,
                                                                   const jovTools::jovString &experiment);
    void clearInterfaceEls();
    // Whether the last createInterfaceElements met a description file that
    // was missing or did not read.
    bool descriptionIncomplete() const { return mDescriptionIncomplete; }
    const std::vector<jovTools::jovXMLElement *> &getInterfaceEls() const { return mInterfaceEls; }

    // ---- lab resources ----

    // Loads the scenes files a root names, or the default scenes files for
    // null; true when a file counted (the scene registry is not empty after it).
    bool loadScenes(jovTools::jovXMLElement *root, const jovTools::jovString &experimentPath);
    // The model when the roots define none: "ModelFile", else "model.xml" of
    // the experiment, else of the module. The module name is not used.
    void loadModel(const jovTools::jovString &moduleName, const jovTools::jovString &experiment,
                   const std::vector<jovTools::jovXMLElement *> &roots);

    // True from the moment the new lab becomes current until the stepper
    // update has been issued; the action manager holds every action meanwhile.
    static bool sLoadInProgress;
    // True once the module named by the property startup.lab has loaded.
    static bool sStartupLoaded;
    // The paths of the collected interface files; entry i names root i.
    static std::vector<jovTools::jovString> sLoadedInterfaceFiles;

private:
    void runLoadSequence(const jovTools::jovString &moduleName, const jovTools::jovString &experiment,
                         const jovTools::jovString &labPath, bool hasWindow);
    // The runtime's own steps of the sequence (see LabParts.h).
    std::vector<LabLoadStep> builtInSteps();
    void splash(const jovTools::jovString &step);
    // Combo actions and scripts: ages and drops old ones, loads each root's.
    void loadComboActions();

    // In development mode, once the lab has loaded, names each action name
    // that no performer knows, and each combo action id a "comboaction"
    // names that no combo action has, in the lab's views, menu items and
    // other actions, the combo actions and scripts this load made, and its
    // scenes, with the place and file each is written in.
    void noteUnknownActionNames(const LabContext &lab) const;

    std::vector<jovTools::jovXMLElement *> mInterfaceEls;
    jovTools::jovString mSplashText;
    bool mDescriptionIncomplete = false;
    bool mLabWindowBuilt = false;
};

} // namespace vornik
