#pragma once
// The application object as the action system sees it in tests: folders
// only, no models, never in development mode, nothing recorded.

#include "action/ActionHost.h"
#include "jovTools/text/jovString.h"

#include <vector>

namespace testsupport {

class FolderHost : public vornik::ActionHost
{
public:
    ZylModel::VisibleModel *getModel(const jovTools::jovString &) override { return nullptr; }
    void resetTimeout() override {}
    void stopSimulation(ZylModel::VisibleModel *) override {}
    bool inDevMode() const override { return false; }
    jovTools::jovString getBaseDir() const override { return baseDir; }
    jovTools::jovString getSaveDir() const override { return saveDir; }
    jovTools::jovString getTempDir() const override { return tempDir; }
    std::vector<jovTools::jovString> getRunningModuleFolders() const override { return runningModules; }
    void recordAction(vornik::Action *) override {}

    jovTools::jovString baseDir;
    jovTools::jovString saveDir;
    jovTools::jovString tempDir;
    // The running lab's module folders, where pages read files.
    std::vector<jovTools::jovString> runningModules;
};

} // namespace testsupport
