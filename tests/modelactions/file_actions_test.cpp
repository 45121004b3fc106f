// Model files and run files: where relative paths lead, the named runs kept
// in the model, the alerts of failed loads, paths that a page may not name,
// and the files trait exports may write.
#include "ModelActionTestSupport.h"
#include "SaveNeighbours.h"

#include "action/ApplicationActions.h"
#include "app/functions/DataHolderFunctionEvaluator.h"
#include "data/TableDataFormatter.h"
#include "jovTools/files/jovPageFiles.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/values/jovPageAccess.h"
#include "jovTools/values/jovProgramKeys.h"
#include "jovTools/xml/jovXMLElement.h"
#include "model/core/EngineRegistration.h"
#include "model/core/Model.h"
#include "model/core/ModelSite.h"
#include "model/core/Species.h"
#include "model/population/EpidemicPopulationRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace modelactiontest;

namespace {

// While alive, watches a FIFO (when named): should a reader still wait on it
// after a while, opens it for writing and closes it, letting the reader go.
class PipeWatch
{
public:
    explicit PipeWatch(const QString &path)
    {
        if (path.isEmpty())
            return;
        mThread = std::thread([this, local = QFile::encodeName(path)] {
            std::unique_lock<std::mutex> lock(mMutex);
            if (mDone.wait_for(lock, std::chrono::seconds(10), [this] { return mFinished; }))
                return;
            const int descriptor = ::open(local.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (descriptor >= 0)
                ::close(descriptor);
        });
    }
    ~PipeWatch()
    {
        if (!mThread.joinable())
            return;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mFinished = true;
        }
        mDone.notify_all();
        mThread.join();
    }

private:
    std::mutex mMutex;
    std::condition_variable mDone;
    bool mFinished = false;
    std::thread mThread;
};

// A model whose trait export names its file by the text parameter "exportfile".
const char *const kMarshModel =
    "<ZylTumbalModel><ModelName>Marsh</ModelName><Site><SiteName>Marsh</SiteName><SiteRect>"
    "<MinPoint><X>0</X><Y>0</Y></MinPoint><MaxPoint><X>10</X><Y>10</Y></MaxPoint></SiteRect>"
    "<CellSize>1</CellSize></Site><Species><SpeciesName>Deer</SpeciesName><PopulationRule>"
    "<RuleName>Save Trait To File</RuleName><Nickname>Export</Nickname><Parameter>"
    "<ParameterName>Filename</ParameterName><ParameterID>exportfile</ParameterID>"
    "<ParameterValue>labs/marsh/weights.txt</ParameterValue></Parameter><SiteName>Marsh</SiteName>"
    "</PopulationRule></Species></ZylTumbalModel>";

class FileActions : public ModelActionFixture
{
protected:
    void SetUp() override
    {
        ModelActionFixture::SetUp();
        labs = folder->base() + "/labs";
        lab = labs + "/mylab";
        QDir().mkpath(lab + "/runs");
        (*app)->setCurrentLabPath(jovString(lab));
    }
    QString labs;
    QString lab;
};

TEST_F(FileActions, StoredRunsAreNamedOnceAndRestoredByName)
{
    EventRecorder events({"SimulationLoaded", "IndividualListChanged"});
    EXPECT_EQ(perform("action=storesimdata*name=start"), 0);
    EXPECT_EQ(perform("action=storesimdata*name=start"), 1);
    EXPECT_EQ(perform("action=storesimdata*name=later*tomodel=no"), 0);
    EXPECT_EQ(perform("action=storesimdata*name=later*tomodel=false"), 0);
    EXPECT_EQ(model->stored.size(), 1u);
    EXPECT_EQ(perform("action=storesimdata*name=later*tomodel=TRUE"), 0);
    EXPECT_EQ(model->stored.size(), 2u);

    EXPECT_EQ(perform("action=restoresimdata*name=start"), 0);
    EXPECT_EQ(perform("action=restoresimdata*name=never"), 1);
    EXPECT_EQ(perform("action=restoresimdata*name=never*tomodel=no"), 0);
    EXPECT_EQ(events.entries, (std::vector<std::string>{"simulationloaded", "individuallistchanged",
                                                        "simulationloaded", "individuallistchanged"}));
    EXPECT_EQ(alerts(),
              (std::vector<std::string>{"Error: Error(s) storing data:\nError: Data name already exists for start",
                                        "Error: Error(s) loading data:\nError: No simulation data object found "
                                        "found with name never"}));
}

TEST_F(FileActions, RunFilesLoadAndSaveBesideTheLab)
{
    EventRecorder events({"SimulationLoaded", "IndividualListChanged"});
    const QString runFile = lab + "/runs/first";
    apptest::writeFile(runFile, "run");
    EXPECT_EQ(perform(("action=loadsimfile*simfile=" + runFile).toStdString()), 0);
    EXPECT_EQ(str(model->runFile), runFile.toStdString());
    EXPECT_EQ(perform("action=loadsimfile*simfile=/no/such/run"), 1);
    // Both announced; for the failed load only the list, as the run stays.
    EXPECT_EQ(events.entries, (std::vector<std::string>{"simulationloaded", "individuallistchanged",
                                                        "individuallistchanged"}));
    EXPECT_EQ(alerts(), (std::vector<std::string>{"Error: Error(s) loading model:\nCould not open /no/such/run"}));

    // a cancelled dialog: nothing to load or save
    EXPECT_EQ(perform("action=loadsimfile"), 1);
    EXPECT_EQ(perform("action=savesimfile"), 1);
    EXPECT_EQ(views.asked.size(), 2u);

    EXPECT_EQ(perform("action=savesimfile*savepath=/mylab/runs/second"), 0);
    EXPECT_EQ(perform("action=savesimfile*savepath=first"), 0);
    EXPECT_EQ(model->run.savedTo,
              (std::vector<std::string>{(lab + "/runs/second").toStdString(), (labs + "first").toStdString()}));
    model->run.canSave = false;
    EXPECT_EQ(perform("action=savesimfile*savepath=/mylab/runs/third"), 1);
    EXPECT_EQ(alerts().back(), "Error: The run could not be saved to " + (lab + "/runs/third").toStdString());
}

// The dialogs of the run and model files start where the student's files
// are: the save folder, then the folder of the file chosen last; a model
// file to open is looked for in the lab's folder.
TEST_F(FileActions, FileDialogsStartInTheSaveFolderThenWhereTheLastFileWasChosen)
{
    const std::string save = str(vornik::VornikApp::getSaveDir());
    ASSERT_FALSE(save.empty());
    EXPECT_EQ(perform("action=loadsimfile"), 1) << "cancelled";
    views.chosenFile = jovString(lab + "/runs/week1.sim");
    EXPECT_EQ(perform("action=savesimfile"), 0);
    EXPECT_EQ(model->run.savedTo, std::vector<std::string>{(lab + "/runs/week1.sim").toStdString()});
    views.chosenFile = jovString();
    EXPECT_EQ(perform("action=loadsimfile"), 1);
    EXPECT_EQ(perform("action=savemodelxml"), 0);
    EXPECT_EQ(perform("action=loadmodelxml"), 0);
    const std::string runs = (lab + "/runs").toStdString();
    EXPECT_EQ(views.asked, (std::vector<std::string>{
                               "Select sim data file|" + save + "||open", "Specify save file|" + save + "||save",
                               "Select sim data file|" + runs + "||open", "|" + runs + "|*.xml|save",
                               "|" + lab.toStdString() + "|*.xml|open"}));
}

TEST_F(FileActions, PagesReadInsideTheLabAndSaveFoldersAndWriteInTheSaveFolderOnly)
{
    const vornik::ActionOrigin page = vornik::ActionOrigin::Page;
    // A page writes none of the lab's files: the lab loader reads them.
    EXPECT_EQ(perform("action=savesimfile*savepath=/mylab/runs/ok", page), 1);
    EXPECT_EQ(perform(("action=savemodelxml*path=" + lab + "/model.xml").toStdString(), page), 1);
    EXPECT_EQ(perform("action=savesimfile*savepath=/mylab/../../outside", page), 1);
    EXPECT_EQ(perform("action=savesimfile*savepath=first", page), 1);
    EXPECT_EQ(perform("action=savemodelxml*path=/tmp/page-model.xml", page), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(perform("action=loadsimfile*simfile=/etc/hostname", page), 1);
    // Told as every refusal of a page is.
    const std::string refusal = testing::internal::GetCapturedStderr();
    EXPECT_EQ(refusal.rfind("Action refused (page): loadsimfile: ", 0), 0u) << refusal;
    EXPECT_TRUE(model->run.savedTo.empty());
    EXPECT_FALSE(QFile::exists("/tmp/page-model.xml"));
    EXPECT_FALSE(QFile::exists(lab + "/model.xml"));
    // It reads the lab's files and writes into the save folder.
    const QString saved = vornik::VornikApp::getSaveDir().toQString() + "/page-model.xml";
    EXPECT_EQ(perform(("action=savemodelxml*path=" + saved).toStdString(), page), 0);
    EXPECT_TRUE(QFile::exists(saved));
    // Written without following links: neither through a link of the save
    // folder that leads out, nor through a folder that turns into one after
    // the judgement.
    QTemporaryDir outside;
    apptest::writeFile(outside.path() + "/model.xml", "mine");
    const QString save = vornik::VornikApp::getSaveDir().toQString();
    ASSERT_TRUE(QFile::link(outside.path(), save + "/out"));
    QDir().mkpath(save + "/flipped");
    jovTools::pagefiles::setBeforeOpen([&save, &outside](const QString &path) {
        if (path.startsWith(save + "/flipped/") && !QFileInfo(save + "/flipped").isSymLink()) {
            QDir(save + "/flipped").removeRecursively();
            QFile::link(outside.path(), save + "/flipped");
        }
    });
    for (const char *name : {"/out/model.xml", "/flipped/model.xml"}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(perform(("action=savemodelxml*path=" + save + name).toStdString(), page), 1) << name;
        testing::internal::GetCapturedStderr();
    }
    jovTools::pagefiles::setBeforeOpen(nullptr);
    EXPECT_EQ(QDir(outside.path()).entryList(QDir::Files), QStringList{"model.xml"});
    QFile mine(outside.path() + "/model.xml");
    ASSERT_TRUE(mine.open(QIODevice::ReadOnly));
    EXPECT_EQ(mine.readAll(), QByteArray("mine"));
    apptest::writeFile(lab + "/runs/first", "run");
    EXPECT_EQ(perform("action=loadsimfile*simfile=" + (lab + "/runs/first").toStdString(), page), 0);
    // the program itself keeps its freedom
    EXPECT_EQ(perform("action=savesimfile*savepath=first"), 0);
    EXPECT_EQ(model->run.savedTo.size(), 1u);
}

// A page loads model and run files only where pages read files: the running
// lab's module folder and the save folder here; nothing else under the home
// folder, whatever its mode, and not a name that turns into a link to such a
// file after its check.
TEST_F(FileActions, APageLoadsModelsAndRunsOnlyWherePagesReadFiles)
{
    const vornik::ActionOrigin page = vornik::ActionOrigin::Page;
    const QString home = QDir::homePath();
    const QString save = vornik::VornikApp::getSaveDir().toQString();
    const QByteArray modelText = "<ZylTumbalModel><ModelName>Mine</ModelName></ZylTumbalModel>";
    const QString privateModel = home + "/.ssh/model.xml";
    const QString sharedModel = home + "/shared/model.xml";
    const QString otherYear = home + "/Vornik 2023/folivant.settings";
    const QString otherServer = home + "/Vornik/other-server/me.cred";
    for (const QString &file : {privateModel, sharedModel, otherYear, otherServer, save + "/flip.xml",
                                save + "/mine.xml", lab + "/lab.xml"})
        apptest::writeFile(file, modelText);
    ASSERT_TRUE(QFile::setPermissions(privateModel, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    ASSERT_TRUE(QFile::setPermissions(sharedModel, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                       | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    jovTools::pagefiles::setBeforeOpen([&](const QString &path) {
        if (path == save + "/flip.xml" && !QFileInfo(path).isSymLink()) {
            QFile::remove(path);
            QFile::link(sharedModel, path);
        }
    });
    const struct {
        std::string action;
        int result;
    } cases[] = {
        {"action=loadmodelxml*path=" + privateModel.toStdString(), 1},
        {"action=loadmodelxml*path=" + sharedModel.toStdString(), 1},
        {"action=loadmodelxml*path=" + otherYear.toStdString(), 1},
        {"action=loadmodelxml*path=" + otherServer.toStdString(), 1},
        {"action=loadmodelxml*path=" + save.toStdString() + "/flip.xml", 1},
        {"action=loadsimfile*simfile=" + privateModel.toStdString(), 1},
        {"action=loadsimfile*simfile=" + otherServer.toStdString(), 1},
    };
    testing::internal::CaptureStderr();
    for (const auto &c : cases)
        EXPECT_EQ(perform(c.action, page), c.result) << c.action;
    const std::string refusals = testing::internal::GetCapturedStderr();
    jovTools::pagefiles::setBeforeOpen(nullptr);
    EXPECT_NE(refusals.find("Action refused (page): loadmodelxml: a page reads files only inside the lab's module "
                            "folders, the shared labs folder and the save folder: "
                            + (save + "/flip.xml").toStdString()),
              std::string::npos)
        << refusals;
    EXPECT_EQ((*app)->getModel("pond"), model);
    // The lab's own model file and the one the page saved load; the lab's
    // stays the lab's, the saved one is the page's.
    EXPECT_EQ(perform("action=loadmodelxml*path=" + lab.toStdString() + "/lab.xml", page), 0);
    EXPECT_NE((*app)->getModel("pond"), model);
    model = nullptr; // released by the registry
    ZylModel::VisibleModel *fromLab = (*app)->getModel("pond");
    EXPECT_FALSE(fromLab->isFromPage());
    EXPECT_EQ(perform("action=loadmodelxml*path=" + save.toStdString() + "/mine.xml", page), 0);
    EXPECT_NE((*app)->getModel("pond"), fromLab);
    EXPECT_TRUE((*app)->getModel("pond")->isFromPage());
}

// Trait exports write inside the save folder. The lab's own rules write
// where their file name says; a rule a page added or named the file of, or
// one of a model that is the page's, writes only where a page writes files:
// never into a downloaded module nor over one of the program's secret files.
TEST_F(FileActions, TraitExportsOfWhatAPageGaveGoOnlyWhereAPageWritesFiles)
{
    const jovString save = vornik::VornikApp::getSaveDir();
    ASSERT_FALSE(save.IsEmpty());
    QDir().mkpath(save.toQString() + "/labs/marsh");
    jovTools::pageaccess::addSecretFiles("trait export test sign-ins", [save] { return save; }, "*.cred*");
    const struct {
        const char *name;
        bool byLab;
        bool byPage;
    } cases[] = {
        {"notes/weights.txt", true, true},
        {"labs/marsh/interface_files.xml", true, false},
        {"labs/marsh", true, false},
        {"me.cred", true, false},
        {"../weights.txt", false, false},
    };
    testing::internal::CaptureStderr();
    for (const auto &c : cases) {
        EXPECT_EQ(ZylModel::SaveTraitToFilePopRule::exportPath(c.name, false).IsEmpty(), !c.byLab) << c.name;
        EXPECT_EQ(ZylModel::SaveTraitToFilePopRule::exportPath(c.name, true).IsEmpty(), !c.byPage) << c.name;
    }
    const std::string refusals = testing::internal::GetCapturedStderr();
    jovTools::pageaccess::removeSecretFiles("trait export test sign-ins");
    EXPECT_NE(refusals.find("Trait export refused: a page may not change the lab module folders: "), std::string::npos)
        << refusals;
}

// Which exporting rules are the page's: those of a model file that lies
// where pages write files (whoever loads it) or that a page loads from
// outside the lab's module folders, a rule a page adds, and a rule whose file
// a page names, or the lab from a page's text; the lab's own model file in
// its folder stays the lab's, whoever loads it.
TEST_F(FileActions, TraitExportRulesAreThePagesWhereAPageGaveThem)
{
    const char *text = kMarshModel;
    ZylModel::registerEngine();
    apptest::writeFile(lab + "/marsh.xml", text);
    const QString saved = vornik::VornikApp::getSaveDir().toQString() + "/models/marsh.xml";
    QDir().mkpath(QFileInfo(saved).absolutePath());
    apptest::writeFile(saved, text);
    const QString common = labs + "/common/marsh.xml";
    apptest::writeFile(common, text);
    model = nullptr; // released by the registry once another model takes its place
    // The exporting rules of the default model, in the order they were added.
    auto pageRules = [this]() {
        std::vector<bool> pages;
        ZylModel::VisibleModel *current = (*app)->getModel("pond");
        ZylModel::Species *deer = current ? current->getSpecies("Deer") : nullptr;
        ZylModel::ModelSite *marsh = current ? current->getModelSite("Marsh") : nullptr;
        if (!deer || !marsh)
            return pages;
        for (ZylModel::ParameterOwnerImp *rule : deer->getSimPopRules(marsh))
            if (auto *exporting = dynamic_cast<ZylModel::SaveTraitToFilePopRule *>(rule))
                pages.push_back(exporting->isPageRule());
        return pages;
    };
    const vornik::ActionOrigin page = vornik::ActionOrigin::Page;
    const struct {
        std::string load;
        vornik::ActionOrigin origin;
        bool pages;
    } loads[] = {
        {"marsh.xml", vornik::ActionOrigin::Program, false},
        {"marsh.xml", page, false},
        {saved.toStdString(), vornik::ActionOrigin::View, true},
        {saved.toStdString(), page, true},
        {common.toStdString(), page, true},
        {common.toStdString(), vornik::ActionOrigin::View, false},
    };
    for (const auto &c : loads) {
        ASSERT_EQ(perform("action=loadmodelxml*path=" + c.load, c.origin), 0) << c.load;
        EXPECT_EQ(pageRules(), std::vector<bool>{c.pages}) << c.load << " " << vornik::actionOriginName(c.origin);
    }

    // The lab's own model: a file name a page sets is the page's until the
    // lab names the file again; a rule a page adds is the page's.
    ASSERT_EQ(perform("action=loadmodelxml*path=marsh.xml"), 0);
    EXPECT_EQ(perform("action=setparameter*parameterid=exportfile*value=notes/w.txt", page), 0);
    EXPECT_EQ(pageRules(), std::vector<bool>{true});
    EXPECT_EQ(perform("action=setparameter*parameterid=exportfile*value=notes/w.txt"), 0);
    EXPECT_EQ(pageRules(), std::vector<bool>{false});
    // So is one the lab sets from a page's text.
    {
        const jovTools::pageaccess::PageScope scope;
        jovTools::jovDataHolder::setDataHolderValue("FaNote", "notes/p.txt", "");
    }
    EXPECT_EQ(perform("action=setparameter*parameterid=exportfile*value=$$_FaNote_$$"), 0);
    EXPECT_EQ(pageRules(), std::vector<bool>{true});
    EXPECT_EQ(perform("action=setparameter*parameterid=exportfile*value=notes/w.txt"), 0);
    EXPECT_EQ(pageRules(), std::vector<bool>{false});
    const std::string add = "action=addpopulationrule*speciesname=Deer*sitename=Marsh*rulename=Save Trait To File";
    EXPECT_EQ(perform(add, page), 0);
    EXPECT_EQ(perform(add), 0);
    EXPECT_EQ(pageRules(), (std::vector<bool>{false, true, false}));
}

TEST_F(FileActions, ModelFilesLoadFromTheLabAndSaveWhereNamed)
{
    const QString saved = lab + "/saved.xml";
    EXPECT_EQ(perform(("action=savemodelxml*path=" + saved).toStdString()), 0);
    std::unique_ptr<jovTools::jovXMLElement> root(jovTools::jovXMLElement::createFromFile(jovString(saved)));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(str(root->getName()), "ZylTumbalModel");
    EXPECT_EQ(str(root->getChildValue("ModelName")), "pond");
    // a save that cannot be written says so
    EXPECT_EQ(perform(("action=savemodelxml*path=" + lab + "/none/saved.xml").toStdString()), 1);
    EXPECT_EQ(alerts(), (std::vector<std::string>{"Error: The model could not be saved to " +
                                                  (lab + "/none/saved.xml").toStdString()}));
    alerts().clear();

    // a file the engine cannot read: one alert per message, the model stays
    apptest::writeFile(lab + "/broken.xml", "<ZylTumbalModel></ZylTumbalModel>");
    EXPECT_EQ(perform("action=loadmodelxml*path=broken.xml"), 0);
    EXPECT_EQ((*app)->getModel("pond"), model);
    EXPECT_EQ(alerts(), (std::vector<std::string>{"Error: No model name"}));

    // read relative to the lab folder; the new model takes the old one's id
    apptest::writeFile(lab + "/model2.xml", "<ZylTumbalModel><ModelName>Pond2</ModelName></ZylTumbalModel>");
    (*app)->runSimulation(model);
    EXPECT_EQ(perform("action=loadmodelxml*path=model2.xml"), 0);
    ZylModel::VisibleModel *loaded = (*app)->getModel("pond");
    ASSERT_NE(loaded, model);
    EXPECT_NE(dynamic_cast<ZylModel::Model *>(loaded), nullptr);
    EXPECT_EQ((*app)->getDefaultModel(), loaded);
    EXPECT_EQ(str(loaded->getModelName()), "pond");
    model = nullptr; // released by the registry
    // a cancelled dialog does nothing
    EXPECT_EQ(perform("action=loadmodelxml"), 0);
    EXPECT_EQ(views.asked, (std::vector<std::string>{"|" + lab.toStdString() + "|*.xml|open"}));
}

// A model and a run saved from a page's model are the page's wherever the
// lab saves them: the model read back from the lab's folder is the page's
// again. So are they, and the rows of the lab's output log of its
// parameter, once a page's text was written into a text parameter of the
// lab's own model: by the page (its setparameter, or the parameter's
// holder), or by the lab from the page's text. What the lab reads of them
// then moves no folder it keeps and stays one argument of its command.
// Saved from the lab's own model, with the lab's own text in its parameter,
// the same files are the lab's.
TEST_F(FileActions, ModelAndRunFilesSavedFromAPagesModelAreThePagesWhereverTheyLand)
{
    namespace programkeys = jovTools::programkeys;
    ZylModel::registerEngine();
    const QString save = vornik::VornikApp::getSaveDir().toQString();
    const QByteArray modelText = "<ZylTumbalModel><ModelName>Mine</ModelName></ZylTumbalModel>";
    apptest::writeFile(save + "/mine.xml", modelText);
    apptest::writeFile(lab + "/own.xml", modelText);
    apptest::writeFile(lab + "/marsh.xml", kMarshModel);
    const jovString home(folder->base() + "/home");
    const QString out = folder->base() + "/out";
    QDir().mkpath(home.toQString());
    QDir().mkpath(out);
    const jovString planted = "$$_JoinStrings{strings=" + home + "/moved,dh=DownloadDir}_$$";
    const jovString spaced = jovString("a ") + jovString(out) + "/ADDED";
    const vornik::ActionOrigin page = vornik::ActionOrigin::Page;
    const vornik::ActionOrigin lab = vornik::ActionOrigin::Program;
    // How the value reaches the text parameter "exportfile" of the marsh
    // model: an action (VALUE standing for the value), or the parameter's
    // holder written directly.
    const std::string holderWrite = "the holder";
    const struct {
        const char *what;
        QString source;
        std::string write; // none: the model is saved as it was loaded
        vornik::ActionOrigin origin;
        bool page;
    } cases[] = {
        {"a page's model, saved by the lab", save + "/mine.xml", "", lab, true},
        {"the lab's model, saved over it", this->lab + "/own.xml", "", lab, false},
        {"a page's setparameter of the lab's text parameter", this->lab + "/marsh.xml",
         "action=setparameter*parameterid=exportfile*value=VALUE", page, true},
        {"the lab's setparameter of a page's text", this->lab + "/marsh.xml",
         "action=setparameter*parameterid=exportfile*value=$$_FaNote_$$", lab, true},
        {"a page's write of the parameter's holder", this->lab + "/marsh.xml", holderWrite, page, true},
        {"the lab's write of the parameter's holder", this->lab + "/marsh.xml", holderWrite, lab, false},
        {"the lab's setparameter of its own text", this->lab + "/marsh.xml",
         "action=setparameter*parameterid=exportfile*value=VALUE", lab, false},
    };
    const QString modelCopy = this->lab + "/copy.xml";
    const QString runCopy = this->lab + "/runs/copy.sim";
    const QString logCopy = this->lab + "/log.txt";
    // The tags of the lab's texts are worked out by the program's functions.
    vornik::DataHolderFunctionEvaluator evaluator;
    jovTools::jovDataHolder::sDataHolderFunctionEvaluator = &evaluator;
    for (const auto &c : cases) {
        for (const jovString &value : c.write.empty() ? std::vector<jovString>{jovString()}
                                                      : std::vector<jovString>{planted, spaced}) {
            SCOPED_TRACE(std::string(c.what) + " " + value.toCString());
            programkeys::setHolder("DownloadDir", home);
            QFile::remove(out + "/ADDED");
            ASSERT_EQ(perform(("action=loadmodelxml*path=" + c.source).toStdString()), 0);
            model = nullptr; // released by the registry
            ZylModel::VisibleModel *loaded = (*app)->getModel("pond");
            ASSERT_EQ(loaded->isFromPage(), c.source.startsWith(save));
            if (c.write == holderWrite) {
                if (c.origin == page) {
                    const jovTools::pageaccess::PageScope scope;
                    jovTools::jovDataHolder::setDataHolderValue("exportfile", value, "");
                } else {
                    jovTools::jovDataHolder::setDataHolderValue("exportfile", value, "");
                }
            } else if (!c.write.empty()) {
                {
                    const jovTools::pageaccess::PageScope scope;
                    jovTools::jovDataHolder::setDataHolderValue("FaNote", value, "");
                }
                std::string write = c.write;
                const size_t at = write.find("VALUE");
                if (at != std::string::npos)
                    write.replace(at, 5, value.toCString());
                EXPECT_EQ(perform(write, c.origin), 0);
            }
            const bool expandedByTheLab = jovTools::jovDataHolder::getDataHolderValue("DownloadDir", jovString()) != home;
            EXPECT_EQ(loaded->holdsPageText(), c.page);
            EXPECT_EQ(perform(("action=savemodelxml*path=" + modelCopy).toStdString()), 0);
            EXPECT_EQ(perform("action=savesimfile*savepath=/mylab/runs/copy.sim"), 0);
            // The lab's log of the parameter, a row taken as a step takes one.
            std::unique_ptr<jovTools::jovXMLElement> logElement(jovTools::jovXMLElement::createFromString(
                ("<OutputLog><Id>FaLog</Id><Model>pond</Model><OutputFile>" + logCopy
                 + "</OutputFile><DataSources><Parameter><Id>exportfile</Id></Parameter></DataSources></OutputLog>")
                    .toUtf8()
                    .constData(),
                false, true));
            QString logFile;
            if (!c.write.empty()) {
                vornik::TableDataFormatter log(logElement.get());
                log.getDataFromSources();
                log.writeFormatterData();
                logFile = log.getOutputFileName().toQString();
            }
            std::vector<QString> made = {modelCopy, runCopy};
            if (!c.write.empty())
                made.push_back(logFile);
            for (const QString &file : made)
                EXPECT_EQ(vornik::appactions::pageCouldHaveWritten(jovString(file)), c.page) << file.toStdString();
            // The lab reads its model file and its log back, and the
            // parameter through its holder.
            std::vector<std::string> reads = {"action=textfile*readdh=FaOut*path=" + modelCopy.toStdString()};
            if (!c.write.empty()) {
                reads.push_back("action=textfile*readdh=FaOut*path=" + logFile.toStdString());
                reads.push_back("action=setdh*dh=FaOut*value=$$_exportfile_$$");
            }
            for (const std::string &read : reads) {
                SCOPED_TRACE(read);
                EXPECT_EQ(perform(read), 0);
                perform("action=setdh*dh=FaShown*value=$$_FaOut_$$");
                perform("action=runprocess*outputdh=FaProcess*cmd=printf [%s] $$_FaOut_$$");
                const bool moved = jovTools::jovDataHolder::getDataHolderValue("DownloadDir", jovString()) != home;
                const bool apart = jovTools::jovDataHolder::getDataHolderValue("FaProcess", "").Contains("][");
                if (c.page) {
                    EXPECT_FALSE(moved);
                    EXPECT_FALSE(apart) << jovTools::jovDataHolder::getDataHolderValue("FaProcess", "").toCString();
                } else if (value == planted) {
                    // The lab's own tag expands with the lab's rights, as it
                    // is written or as it is read back.
                    EXPECT_TRUE(expandedByTheLab || moved);
                } else {
                    EXPECT_TRUE(apart);
                }
                programkeys::setHolder("DownloadDir", home);
            }
            EXPECT_FALSE(QFileInfo::exists(out + "/ADDED"));
            ASSERT_EQ(perform(("action=loadmodelxml*path=" + modelCopy).toStdString()), 0);
            EXPECT_EQ((*app)->getModel("pond")->isFromPage(), c.page);
        }
    }
    jovTools::jovDataHolder::sDataHolderFunctionEvaluator = nullptr;
}

} // namespace

namespace {

// The engine's own model behind the file commands: a model file read from the
// lab, its run kept under names, written to a run file and read back.
TEST_F(FileActions, EngineModelKeepsWritesAndReadsItsRuns)
{
    apptest::writeFile(lab + "/pond.xml", "<ZylTumbalModel><ModelName>Pond</ModelName></ZylTumbalModel>");
    ASSERT_EQ(perform("action=loadmodelxml*path=pond.xml"), 0);
    model = nullptr;
    ASSERT_NE(dynamic_cast<ZylModel::Model *>((*app)->getModel("pond")), nullptr);

    EXPECT_EQ(perform("action=storesimdata*name=start"), 0);
    EXPECT_EQ(perform("action=storesimdata*name=start"), 1);
    EXPECT_EQ(perform("action=restoresimdata*name=start"), 0);
    EXPECT_EQ(perform("action=restoresimdata*name=never"), 1);
    ASSERT_EQ(alerts().size(), 2u);

    // The temporary a save of the file killed before its rename left goes at
    // its next save; the user's files of like names stay, and a link of the
    // temporary's shape is neither followed nor removed.
    QTemporaryDir outside;
    const testsupport::SaveNeighbours neighbours(lab + "/runs", "pond.sim", outside.path());
    ASSERT_TRUE(neighbours.make());
    apptest::writeFile(lab + "/runs/pond.sim", "old");
    EXPECT_EQ(perform("action=savesimfile*savepath=/mylab/runs/pond.sim"), 0);
    EXPECT_NE(testsupport::readAll(lab + "/runs/pond.sim"), QByteArray("old"));
    EXPECT_EQ(neighbours.faults(), std::vector<std::string>{});
    // So does the first save of a run file: nothing is there before it.
    const testsupport::SaveNeighbours firstSave(lab + "/runs", "start.sim", outside.path());
    ASSERT_TRUE(firstSave.make());
    EXPECT_EQ(perform("action=savesimfile*savepath=/mylab/runs/start.sim"), 0);
    EXPECT_TRUE(QFileInfo::exists(lab + "/runs/start.sim"));
    EXPECT_EQ(firstSave.faults(), std::vector<std::string>{});
    EXPECT_EQ(perform(("action=loadsimfile*simfile=" + lab + "/runs/pond.sim").toStdString()), 0);
    EXPECT_EQ(str((*app)->getModel("pond")->getCurrentSimulationDataFile()), (lab + "/runs/pond.sim").toStdString());
}

// A run file that does not read whole leaves the running run as it was: its
// individuals, its day and its run file, and the views are not told to let
// go of it; the alert names the file and what was wrong.
TEST_F(FileActions, ARunFileThatDoesNotReadLeavesTheRunningRun)
{
    ZylModel::registerEngine();
    apptest::writeFile(lab + "/pond.xml",
                       "<ZylTumbalModel><ModelName>Pond</ModelName><Site><SiteName>Pond</SiteName><SiteRect>"
                       "<MinPoint><X>0</X><Y>0</Y></MinPoint><MaxPoint><X>10</X><Y>10</Y></MaxPoint></SiteRect>"
                       "<CellSize>1</CellSize></Site><Species><SpeciesName>Fish</SpeciesName><InitializationRule>"
                       "<ImmigrationRule><MixMatch>true</MixMatch><RuleName>Stock</RuleName><Number><NumberName>"
                       "Fixed Number</NumberName><Parameter><ParameterName>Number of immigrants</ParameterName>"
                       "<ParameterValue>40</ParameterValue></Parameter></Number><Placer><PlacerName>Random "
                       "Placement</PlacerName></Placer><SiteName>Pond</SiteName></ImmigrationRule>"
                       "</InitializationRule></Species></ZylTumbalModel>");
    ASSERT_EQ(perform("action=loadmodelxml*path=pond.xml"), 0);
    model = nullptr;
    auto *pond = dynamic_cast<ZylModel::Model *>((*app)->getModel("pond"));
    ASSERT_NE(pond, nullptr);
    ZylModel::Species *fish = pond->getSpecies("Fish");
    ASSERT_NE(fish, nullptr);
    // The individuals of the running run, each with its place.
    auto individuals = [&] {
        std::vector<std::string> found;
        ZylModel::VisibleSimulationData *run = pond->getVisibleSimulationData();
        for (ZylModel::SimulationSite *site : run ? run->getAllSimulationSites() : std::vector<ZylModel::SimulationSite *>{})
            if (std::list<ZylModel::Individual *> *list = site->getIndividuals(fish))
                for (ZylModel::Individual *one : *list)
                    found.push_back(std::to_string(reinterpret_cast<std::uintptr_t>(one)) + "@" +
                                    std::to_string(one->getPosition().x) + "," + std::to_string(one->getPosition().y));
        return found;
    };

    // A whole run of day 3 is saved, read back and stepped on to day 5.
    for (int day = 0; day < 3; ++day)
        pond->doStep();
    const QString saved = lab + "/runs/saved";
    ASSERT_EQ(perform("action=savesimfile*savepath=/mylab/runs/saved"), 0);
    ASSERT_EQ(perform(("action=loadsimfile*simfile=" + saved).toStdString()), 0);
    pond->doStep();
    pond->doStep();
    const std::vector<std::string> before = individuals();
    ASSERT_EQ(before.size(), 40u);
    ASSERT_EQ(pond->getGlobalTimestep(), 5);
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    file.close();

    const QByteArray lakeRun = QByteArray("\0\0\0\0sLake\0E", 11);
    // The saved run on a day near the integer's limit (2147483584).
    const QByteArray lateRun = QByteArray("\x7f\xff\xff\xc0", 4) + whole.mid(4);
    // The saved run on day -5, as its four bytes read as the program counts days.
    const QByteArray negativeRun = QByteArray("\xff\xff\xff\xfb", 4) + whole.mid(4);
    const struct
    {
        const char *name;
        bool exists;
        QByteArray content;
        std::string message; // followed by the path, and then by what follows
        std::string after;
        bool pipe = false; // a FIFO no program writes to
    } cases[] = {
        {"missing.sim", false, "", "Run file not found: ", ""},
        {"empty.sim", true, "", "Run file is empty: ", ""},
        {"cut.sim", true, whole.left(whole.size() / 2), "Run file is cut short: ", ""},
        {"pond.sim", true, "<ZylTumbalModel><ModelName>Pond</ModelName></ZylTumbalModel>\n", "Not a run file: ", ""},
        {"lake.sim", true, lakeRun, "Run file does not fit the model: ",
         ", Error reading simulation data model site Lake"},
        {"pipe.sim", false, "", "Run file is not a plain file: ", "", true},
        // A day and the end record, no site: no run of this model.
        {"abcde.sim", true, "ABCDE", "Not a run file: ", ""},
        {"nosite.sim", true, QByteArray("\0\0\0\x05" "E", 5), "Not a run file: ", ""},
        {"late.sim", true, lateRun, "Run file does not fit the model: ",
         ", Its day 2147483584 is past the last day a run counts to, 1000000000"},
        {"negative.sim", true, negativeRun, "Run file does not fit the model: ",
         ", Its day -5 is before the first day a run counts from, 0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = lab + "/runs/" + c.name;
        if (c.exists)
            apptest::writeFile(path, c.content);
        if (c.pipe) {
            ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        }
        alerts().clear();
        EventRecorder events({"SimulationLoaded", "IndividualListChanged"});
        {
            // A load that waits on the pipe is let go by a writer that opens
            // and closes it, so that it fails instead of hanging.
            PipeWatch watch(c.pipe ? path : QString());
            EXPECT_EQ(perform(("action=loadsimfile*simfile=" + path).toStdString()), 1);
        }
        // Graphs and trees keep what they show of the run.
        EXPECT_EQ(events.entries, std::vector<std::string>{"individuallistchanged"});
        EXPECT_EQ(pond->getGlobalTimestep(), 5);
        EXPECT_EQ(individuals(), before);
        EXPECT_EQ(str(pond->getCurrentSimulationDataFile()), saved.toStdString());
        EXPECT_EQ(alerts(), (std::vector<std::string>{"Error: Error(s) loading model:\n" + c.message +
                                                      path.toStdString() + c.after}));
        // The run goes on from where it was.
        pond->doStep();
        EXPECT_EQ(pond->getGlobalTimestep(), 6);
        EXPECT_EQ(individuals().size(), 40u);
        pond->setTimestep(5);
    }
    // A page's load of a file that holds no run fails the same way.
    alerts().clear();
    const QString noRun = lab + "/runs/abcde.sim";
    EXPECT_EQ(perform(("action=loadsimfile*simfile=" + noRun).toStdString(), vornik::ActionOrigin::Page), 1);
    EXPECT_EQ(pond->getGlobalTimestep(), 5);
    EXPECT_EQ(individuals(), before);
    EXPECT_EQ(alerts(), (std::vector<std::string>{"Error: Error(s) loading model:\nNot a run file: " +
                                                  noRun.toStdString()}));
}

} // namespace
