#pragma once
// One input of the lab-loading targets: the input is the interface.xml of a
// module that has an experiment list, a list of its interface files and the
// demo lab's model and scene files (which the seeds name), and the lab is
// loaded as the program loads it. No action is performed: there is no action
// manager, so what the file asks for is only read. Between inputs, what one
// lab leaves for the next is cleared.
#include "FuzzSeeds.h"

#include "action/jovComboAction.h"
#include "app/lab/ExperimentLoader.h"
#include "app/lab/LabHost.h"
#include "app/lab/Scene.h"
#include "app/models/ModelManager.h"
#include "data/StatOwner.h"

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

namespace labinput {

using jovTools::jovString;

inline void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}
inline void noAlert(const jovString &, const jovString &) {}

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

// The application object as lab loading sees it.
class Host : public vornik::LabHost, public vornik::ModelManager, public vornik::StatOwner
{
public:
    jovString getBaseDir() const override { return baseDir; }
    jovString getCurrentLabPath() const override { return vornik::LabHost::getCurrentLabPath(); }
    vornik::StatOwner *getStatOwner() override { return this; }
    bool hasMainWindow() const override { return window; }
    jovString baseDir;
    bool window = false;
};

inline QTemporaryDir &workFolder()
{
    static QTemporaryDir *folder = new QTemporaryDir;
    return *folder;
}

inline QString modulePath()
{
    return workFolder().path() + QStringLiteral("/labs/lab");
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

// Quiet messages and alerts, the engine's tables, the seeds and the module
// around the input; the host, with or without a window.
inline Host &setUp(int *argc, char ***argv, bool window)
{
    qInstallMessageHandler(quiet);
    ZylModel::setEngineAlertHandler(&noAlert);
    ZylModel::registerEngine();
    static SilentAlerts alerts;
    jovTools::jovPrompt::setSink(&alerts);

    fuzzseeds::seedFromSources(*argc, *argv,
                               {"labs/duckweed_pond/interface.xml", "labs/duckweed_pond/Section_0/section.xml",
                                "labs/duckweed_pond/Section_1/section.xml"});

    const QString module = modulePath();
    QDir().mkpath(module + QStringLiteral("/Section_0"));
    writeFile(module + QStringLiteral("/exps.xml"), "<Experiments><Exp>Section_0</Exp></Experiments>\n");
    writeFile(module + QStringLiteral("/interface_files.xml"),
              "<InterfaceFiles><InterfaceFile>LAB_NAME/interface.xml</InterfaceFile></InterfaceFiles>\n");
    QDir().mkpath(module + QStringLiteral("/images"));
    for (const char *name : {"model.xml", "scenes.xml", "Section_0/scenes.xml", "scene_list.xml", "images/pond.png",
                             "images/duckweed.png", "images/snail.png"}) {
        QFile::copy(fuzzseeds::sourcePath("labs/duckweed_pond/") + QString::fromLatin1(name),
                    module + QLatin1Char('/') + QString::fromLatin1(name));
    }

    static Host *host = new Host;
    host->baseDir = jovString(workFolder().path());
    host->window = window;
    vornik::LabHost::install(host);
    return *host;
}

// Loads the input as the module's interface.xml, then clears what the lab left.
inline void loadInput(Host &host, const uint8_t *data, size_t size)
{
    writeFile(modulePath() + QStringLiteral("/interface.xml"),
              QByteArray(reinterpret_cast<const char *>(data), int(size)));
    {
        vornik::ExperimentLoader loader;
        loader.loadLabAtPath(jovString(modulePath()), jovString(), false);
    }
    host.clearStats();
    host.deleteModel("ALL_MODELS");
    host.releaseDeletedModels();
    vornik::Scene::clearScenes();
    vornik::Scene::sSectionSceneInfoVects.clear();
    vornik::Scene::sEnterSectionActionsMap.clear();
    vornik::Scene::sLeaveSectionActionsMap.clear();
    jovTools::jovComboAction::deleteComboActions(0);
    vornik::ExperimentLoader::sLoadInProgress = false;
    jovTools::jovDataHolder::clearAllDataHolders();
}

} // namespace labinput
