#pragma once
// A lab of the authoring tests that reads files back as the running program
// does: whether what a tool made counts as a page's shows in the lab's read
// of it and the lab's command.

#include "action/ActionManager.h"
#include "action/ActionOrigin.h"
#include "app/functions/DataHolderFunctionEvaluator.h"
#include "jovTools/files/ApplicationSettings.h"
#include "jovTools/files/jovPageFiles.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/values/jovProgramKeys.h"

#include <QDir>
#include <QFile>
#include <QString>

namespace pagefilestest {

// The action manager, the data holder functions and a settings folder of
// the test's own, where the list of files a page could have written is kept
// (read anew, as at a start), with a home and an output folder beside them;
// all of it undone at the end.
struct LabWithPageFiles
{
    explicit LabWithPageFiles(const QString &root)
        : manager(vornik::ActionManager::Init()), home(root + "/home"), out(root + "/out")
    {
        jovTools::jovDataHolder::sDataHolderFunctionEvaluator = &evaluator;
        static jovTools::jovString settingsFolder;
        settingsFolder = jovTools::jovString(root + "/settings");
        QDir().mkpath(settingsFolder.toQString());
        jovTools::ApplicationSettings::setFolderFunction([] { return settingsFolder; });
        jovTools::pagefiles::rereadPageTextFileList();
        QDir().mkpath(home);
        QDir().mkpath(out);
    }
    ~LabWithPageFiles()
    {
        jovTools::jovDataHolder::sDataHolderFunctionEvaluator = nullptr;
        jovTools::programkeys::setHolder("DownloadDir", jovTools::jovString());
        jovTools::ApplicationSettings::setFolderFunction(nullptr);
        jovTools::pagefiles::rereadPageTextFileList();
        vornik::ActionManager::Release();
    }

    // The lab's own tag a file may hold: it moves the download folder.
    QString plantedTag() const { return "$$_JoinStrings{strings=" + home + "/moved,dh=DownloadDir}_$$"; }
    // A value that a command given it as the lab's text splits into more arguments.
    QString spacedValue() const { return "a " + out + "/ADDED"; }

    // What came of the lab reading the file into a holder, showing it and
    // handing it to a command.
    struct Read
    {
        bool moved; // the download folder moved: a tag in it worked out with the lab's rights
        bool apart; // the command got the text as more than one argument
    };
    Read labReads(const QString &path) const
    {
        const auto run = [](const QString &action) {
            return vornik::ActionManager::PerformAction(jovTools::jovString(action), nullptr, false,
                                                        vornik::ActionOrigin::Program);
        };
        jovTools::programkeys::setHolder("DownloadDir", jovTools::jovString(home));
        run("action=textfile*readdh=AaOut*path=" + path);
        run("action=setdh*dh=AaShown*value=$$_AaOut_$$");
        run("action=runprocess*outputdh=AaProcess*cmd=printf [%s] $$_AaOut_$$");
        const jovTools::jovString process = jovTools::jovDataHolder::getDataHolderValue("AaProcess");
        return Read{jovTools::jovDataHolder::getDataHolderValue("DownloadDir") != jovTools::jovString(home),
                    process.Contains(jovTools::jovString("]["))};
    }

    vornik::ActionManager *manager;
    vornik::DataHolderFunctionEvaluator evaluator;
    QString home;
    QString out;
};

} // namespace pagefilestest
