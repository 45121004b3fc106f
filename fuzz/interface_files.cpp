// Loading a lab must survive any interface file: the input is the module's
// interface.xml, and the lab is loaded as the program loads it without a
// window (properties, scenes, models, statistics, timers, combo actions,
// scripts and the section actions). No action is performed: there is no
// action manager, so what the file asks for is only read.
//
// Run: build-fuzz/fuzz/fuzz_interface_files -close_fd_mask=1 -max_total_time=60 <work corpus>
// (an empty work corpus is seeded with the interface files of the demo lab,
// the module the loading tests load).
#include "FuzzSeeds.h"

#include "action/jovComboAction.h"
#include "app/lab/ExperimentLoader.h"
#include "app/lab/LabHost.h"
#include "app/lab/Scene.h"
#include "app/models/ModelManager.h"
#include "data/StatOwner.h"

#include "jovTools/base/jovGlobals.h"
#include "jovTools/base/jovPrompt.h"
#include "jovTools/values/jovDataHolder.h"
#include "model/core/EngineAlert.h"
#include "model/core/EngineRegistration.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>

namespace {

using jovTools::jovString;

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}
void noAlert(const jovString &, const jovString &) {}

class SilentAlerts : public jovTools::jovPromptSink
{
public:
    bool showAlert(const jovString &, const jovString &) override { return true; }
    bool askYesNo(const jovString &, const jovString &, bool, bool *yes) override
    {
        *yes = false;
        return true;
    }
};

// The application object as lab loading sees it, without a window.
class Host : public vornik::LabHost, public vornik::ModelManager, public vornik::StatOwner
{
public:
    jovString getBaseDir() const override { return baseDir; }
    jovString getCurrentLabPath() const override { return vornik::LabHost::getCurrentLabPath(); }
    vornik::StatOwner *getStatOwner() override { return this; }
    bool hasMainWindow() const override { return false; }
    jovString baseDir;
};

QTemporaryDir &workFolder()
{
    static QTemporaryDir *folder = new QTemporaryDir;
    return *folder;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(quiet);
    ZylModel::setEngineAlertHandler(&noAlert);
    ZylModel::registerEngine();
    static SilentAlerts alerts;
    jovTools::jovPrompt::setSink(&alerts);
    jovGlobals::gHasGui = false;

    fuzzseeds::seedFromSources(*argc, *argv,
                               {"labs/duckweed_pond/interface.xml", "labs/duckweed_pond/Section_0/section.xml",
                                "labs/duckweed_pond/Section_1/section.xml"});

    // The module around the input: its experiment list, the list of its
    // interface files, and the demo's model and scene files, which the
    // seeds name.
    const QString module = workFolder().path() + QStringLiteral("/labs/lab");
    QDir().mkpath(module + QStringLiteral("/Section_0"));
    writeFile(module + QStringLiteral("/exps.xml"), "<Experiments><Exp>Section_0</Exp></Experiments>\n");
    writeFile(module + QStringLiteral("/interface_files.xml"),
              "<InterfaceFiles><InterfaceFile>LAB_NAME/interface.xml</InterfaceFile></InterfaceFiles>\n");
    for (const char *name : {"model.xml", "scenes.xml", "Section_0/scenes.xml", "scene_list.xml"}) {
        QFile::copy(fuzzseeds::sourcePath("labs/duckweed_pond/") + QString::fromLatin1(name),
                    module + QLatin1Char('/') + QString::fromLatin1(name));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Host *host = [] {
        auto *made = new Host;
        made->baseDir = jovString(workFolder().path());
        vornik::LabHost::install(made);
        return made;
    }();
    const QString module = workFolder().path() + QStringLiteral("/labs/lab");
    writeFile(module + QStringLiteral("/interface.xml"),
              QByteArray(reinterpret_cast<const char *>(data), int(size)));

    {
        vornik::ExperimentLoader loader;
        loader.loadLabAtPath(jovString(module), jovString(), false);
    }

    // What one lab leaves for the next.
    host->clearStats();
    host->deleteModel("ALL_MODELS");
    host->releaseDeletedModels();
    vornik::Scene::clearScenes();
    vornik::Scene::sSectionSceneInfoVects.clear();
    vornik::Scene::sEnterSectionActionsMap.clear();
    vornik::Scene::sLeaveSectionActionsMap.clear();
    jovTools::jovComboAction::deleteComboActions(0);
    vornik::ExperimentLoader::sLoadInProgress = false;
    jovTools::jovDataHolder::clearAllDataHolders();
    return 0;
}
