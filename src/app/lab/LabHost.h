#pragma once
// What lab loading and scene changes need of the application object: the
// current lab, experiment and lab folder, the base folder, re-reading the
// properties, the splash screen and wait cursor, the statistic owner, run
// control and the step-timer settings.
//
// The application object installs its own host with LabHost::install(); until
// then a default host keeps the current lab in itself, reads the base folder
// from the data holder "BaseDir" and does nothing for the rest.

#include "jovTools/text/jovString.h"

namespace jovTools {
class jovSoundManager;
class jovXMLElement;
} // namespace jovTools
namespace ZylModel {
class VisibleModel;
}

namespace vornik {

class StatOwner;

class LabHost
{
public:
    virtual ~LabHost();

    virtual jovTools::jovString getCurrentLab() const { return mCurrentLab; }
    virtual jovTools::jovString getCurrentExperiment() const { return mCurrentExperiment; }
    virtual jovTools::jovString getCurrentLabPath() const { return mCurrentLabPath; }
    virtual void setCurLab(const jovTools::jovString &lab) { mCurrentLab = lab; }
    virtual void setCurExp(const jovTools::jovString &experiment) { mCurrentExperiment = experiment; }
    virtual void setCurrentLabPath(const jovTools::jovString &path) { mCurrentLabPath = path; }

    // The folder that holds "labs/jovProps.xml".
    virtual jovTools::jovString getBaseDir() const;
    // The folder of the downloaded copy of a module when it has a version
    // there; empty otherwise.
    virtual jovTools::jovString getDownloadedModulePath(const jovTools::jovString &module) const;

    // Reads the properties file again.
    virtual void initProps() {}
    virtual void showSplashScreen(const jovTools::jovString &text) {}
    virtual void hideSplashScreen() {}
    virtual void showWaitCursor(bool wait) {}

    // The application's statistic owner; null when there is none.
    virtual StatOwner *getStatOwner() { return nullptr; }
    // Stops the model and clears its pause step (-1).
    virtual void stopModel(ZylModel::VisibleModel *model) {}
    // Reads a lab's "Timer" element into the step-timer settings.
    virtual void configureTimerValues(jovTools::jovXMLElement *timer) {}
    // Whether the program runs with a window. Default: the process-wide window flag.
    virtual bool hasMainWindow() const;
    // Whether the application can play sounds (it has a sound manager).
    virtual bool hasSoundManager() { return false; }
    // The application's sound manager; null when it has none.
    virtual jovTools::jovSoundManager *getSoundManager() { return nullptr; }

    // The installed host, or the default one.
    static LabHost *get();
    // Installs a host (not owned); null restores the default.
    static void install(LabHost *host);

private:
    jovTools::jovString mCurrentLab;
    jovTools::jovString mCurrentExperiment;
    jovTools::jovString mCurrentLabPath;
};

} // namespace vornik
