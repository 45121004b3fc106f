/*
 * Inputs are plain public fields that the overrides read at each call, so a test can change them
 * between two actions. Calls that would act on the program are only counted or stored for the test
 * to check afterwards.
 */
#pragma once
// Test doubles for the action system: a model whose timestep and stepping
// flag the test sets, and a host that knows a few models by id.

#include "action/ActionHost.h"
#include "action/ActionManager.h"
#include "action/ActionQueue.h"
#include "model/core/VisibleModel.h"

#include <map>
#include <memory>
#include <vector>

namespace actiontest {

class FakeRun : public ZylModel::VisibleSimulationData
{
public:
    int getGlobalTimestep() const override { return timestep; }
    // An action with timestep=12 stays queued while this is 5 and runs at a flush once it is 12.
    int timestep = 0;
};

class FakeModel : public ZylModel::VisibleModel
{
public:
    explicit FakeModel(const char *name) { setModelName(name); }
    // Points into this object, so the result is valid only while the model lives.
    ZylModel::VisibleSimulationData *getVisibleSimulationData() override { return &run; }
    FakeRun run;
};

class FakeHost : public vornik::ActionHost
{
public:
    ZylModel::VisibleModel *getModel(const jovTools::jovString &id) override
    {
        if (id.IsEmpty())
            return defaultModel;
        // Uses find, not operator[], so that asking for an unknown id gives null without adding an
        // entry.
        auto it = models.find(id);
        return it == models.end() ? nullptr : it->second;
    }
    void resetTimeout() override { ++timeoutResets; }
    // Only notes the request, in call order; the model itself is left as it was.
    void stopSimulation(ZylModel::VisibleModel *model) override { stopped.push_back(model); }
    bool inDevMode() const override { return devMode; }
    jovTools::jovString getBaseDir() const override { return baseDir; }
    jovTools::jovString getSaveDir() const override { return saveDir; }
    jovTools::jovString getTempDir() const override { return tempDir; }
    std::vector<jovTools::jovString> getRunningModuleFolders() const override { return runningModules; }
    void recordAction(vornik::Action *) override { ++recorded; }
    bool isLabLoading() const override { return labLoading; }

    // Not owned: each model must outlive its entry here.
    std::map<jovTools::jovString, ZylModel::VisibleModel *> models;
    ZylModel::VisibleModel *defaultModel = nullptr;
    // Neither count is reset here, so both run over the host's whole life.
    int timeoutResets = 0;
    int recorded = 0;
    bool devMode = false;
    bool labLoading = false;
    jovTools::jovString baseDir;
    jovTools::jovString saveDir;
    jovTools::jovString tempDir;
    // The running lab's module folders, where pages read files.
    std::vector<jovTools::jovString> runningModules;
    std::vector<ZylModel::VisibleModel *> stopped;
};

} // namespace actiontest
