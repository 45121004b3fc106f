// The model registry: lookups by id, default model, replacing and deleting,
// loading a lab's models, and model users.
#include "model/core/Model.h"
#include "model/core/VisibleModel.h"
#include "action/ActionManager.h"
#include "action/ActionQueue.h"
#include "app/models/ModelManager.h"
#include "data/ModelUser.h"
#include "jovTools/events/Broadcaster.h"
#include "jovTools/events/Listener.h"
#include "jovTools/events/ListenerEvent.h"
#include "jovTools/xml/jovXMLElement.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using jovTools::jovString;
using vornik::ModelManager;

namespace {

// Fills in the hooks the manager calls: it records which models currently have support, and
// labPath supplies the directory against which model paths are resolved.
class Registry : public ModelManager
{
public:
    jovString labPath;
    std::vector<ZylModel::VisibleModel *> supported;

protected:
    void addSupportForModel(ZylModel::VisibleModel *model) override { supported.push_back(model); }
    void removeSupportForModel(ZylModel::VisibleModel *model) override
    {
        supported.erase(std::remove(supported.begin(), supported.end(), model), supported.end());
    }
    jovString getCurrentLabPath() const override { return labPath; }
};

// Registers for ALL_MODELS, so it hears the deletion of any model and notes the id carried in the
// event.
class DeletionListener : public jovTools::Listener
{
public:
    DeletionListener() : jovTools::Listener(nullptr) { registerAsListener("ModelDeleted", "ALL_MODELS"); }
    void listen(ListenerEvent event, void *) override { deleted.push_back(event.getArgumentValueForKey("model")); }
    std::vector<jovString> deleted;
};

TEST(ModelRegistry, LookupByIdAndDefaultRules)
{
    Registry registry;
    // The test never deletes these models; adding them hands them over to the registry.
    auto *a = new ZylModel::VisibleModel();
    auto *b = new ZylModel::VisibleModel();
    registry.addModel("pond", a, false);
    registry.addModel("lake", b, false);
    // Adding a model also gives it the id as its name.
    EXPECT_EQ(a->getModelName(), jovString("pond"));
    EXPECT_EQ(registry.getModel("pond"), a);
    EXPECT_EQ(registry.getModel("lake"), b);
    EXPECT_EQ(registry.getDefaultModel(), a); // the first model becomes the default
    // An empty id, or any text starting with "default" in any letter case, leads to the default
    // model. "defaul" falls one letter short, so it is treated as an ordinary unknown id.
    for (const char *id : {"", "default", "DEFAULT", "Default_model", "defaultXYZ"})
        EXPECT_EQ(registry.getModel(id), a) << id;
    EXPECT_EQ(registry.getModel("nosuch"), nullptr);
    EXPECT_EQ(registry.getModel("defaul"), nullptr);

    EXPECT_EQ(registry.getModels("ALL_MODELS"), (std::vector<ZylModel::VisibleModel *>{b, a})); // id order
    EXPECT_EQ(registry.getModels("default"), std::vector<ZylModel::VisibleModel *>{a});
    // The list lookup is stricter than getModel: it accepts "default" itself but not a longer word
    // that starts with it.
    EXPECT_TRUE(registry.getModels("defaultXYZ").empty());
    EXPECT_EQ(registry.getModels("lake"), std::vector<ZylModel::VisibleModel *>{b});

    // Passing true makes the new model the default in place of the first one.
    registry.addModel("sea", new ZylModel::VisibleModel(), true);
    EXPECT_EQ(registry.getDefaultModel(), registry.getModel("sea"));
    EXPECT_EQ(registry.supported.size(), 3u);
}

TEST(ModelRegistry, EmptyRegistry)
{
    Registry registry;
    EXPECT_TRUE(registry.getModels("ALL_MODELS").empty());
    // With no default model the list is empty; it does not hold a null entry.
    EXPECT_TRUE(registry.getModels("").empty());
    EXPECT_EQ(registry.getModel(""), nullptr);
    registry.deleteModel("nosuch"); // nothing happens
}

TEST(ModelRegistry, ReplacingAnIdBroadcastsDeletionAndKeepsTheOldModelUntilReleased)
{
    // The action manager has to exist before models are added, because each model's queue is
    // fetched from it. The inner block destroys the registry and the listener before the manager
    // is released.
    vornik::ActionManager::Init();
    {
        Registry registry;
        DeletionListener listener;
        auto *old = new ZylModel::VisibleModel();
        registry.addModel("pond", old, false);
        // Queues are keyed by the model pointer, not by id, so the old model's queue remains
        // distinct after another model takes over the same id.
        vornik::ActionQueue *oldQueue = vornik::ActionManager::instance()->getQueueForKey(old);
        ASSERT_NE(oldQueue, nullptr);

        auto *fresh = new ZylModel::VisibleModel();
        registry.addModel("pond", fresh, false);
        EXPECT_EQ(listener.deleted, std::vector<jovString>{"pond"});
        EXPECT_EQ(registry.getModel("pond"), fresh);
        // A replaced model is parked in this list instead of being destroyed, so pointers to it
        // stay usable until releaseDeletedModels runs. It has already lost its support and its
        // queue is inactive.
        EXPECT_EQ(registry.getModelsToDelete(), std::vector<ZylModel::VisibleModel *>{old});
        EXPECT_FALSE(oldQueue->isActive());
        EXPECT_EQ(registry.supported, std::vector<ZylModel::VisibleModel *>{fresh});

        // The list now holds two models: the one replaced earlier and the fresh one deleted here.
        // With the map empty there is no default either.
        registry.deleteModel("ALL_MODELS");
        EXPECT_TRUE(registry.getModelMap().empty());
        EXPECT_EQ(registry.getDefaultModel(), nullptr);
        EXPECT_EQ(registry.getModelsToDelete().size(), 2u);
        registry.releaseDeletedModels();
        EXPECT_TRUE(registry.getModelsToDelete().empty());
    }
    vornik::ActionManager::Release();
}

// Returns void because ASSERT_TRUE needs it; a failed open leaves only this helper, not the
// calling test. The file is closed when the local QFile is destroyed, so its content is on disk on
// return.
void writeModelFile(const QString &path, const char *name)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("<ZylTumbalModel>\n\t<ModelName>") + name + "</ModelName>\n</ZylTumbalModel>\n");
}

TEST(ModelRegistry, LoadsTheModelsOfALab)
{
    QTemporaryDir lab;
    writeModelFile(lab.path() + "/second.xml", "Second");
    writeModelFile(lab.path() + "/third.xml", "Third");
    QFile broken(lab.path() + "/broken.xml");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // Well-formed XML, but without a ModelName, so loading fails on the content and not on the
    // parsing.
    broken.write("<ZylTumbalModel><Other>1</Other></ZylTumbalModel>");
    // This QFile stays in scope while the registry loads, so it must be closed by hand to flush
    // the text to disk first.
    broken.close();

    // Only second and third load. The entry with the empty Id points to the same good file as
    // third, so it is turned down for its id alone.
    std::unique_ptr<jovTools::jovXMLElement> models(jovTools::jovXMLElement::createFromString(
        "<Models>"
        "<Model><Id>first</Id><Path>missing.xml</Path></Model>"
        "<Model><Id>second</Id><Path>second.xml</Path></Model>"
        "<Model><Id></Id><Path>third.xml</Path></Model>"
        "<Model><Id>broken</Id><Path>broken.xml</Path></Model>"
        "<Model><Id>third</Id><Path>third.xml</Path><Default>false</Default></Model>"
        "</Models>",
        false, true));
    ASSERT_NE(models, nullptr);

    Registry registry;
    registry.labPath = lab.path();
    // One bad entry does not stop the rest: the call returns true although three of the five
    // entries give no model. It returns false for null XML. The second argument reaches each
    // loaded model as its experiment directory.
    EXPECT_TRUE(registry.loadModels(models.get(), "/exp"));
    EXPECT_EQ(registry.getModelMap().size(), 2u);
    ASSERT_NE(registry.getModel("second"), nullptr);
    EXPECT_EQ(registry.getDefaultModel(), registry.getModel("second")); // first model that loaded
    EXPECT_EQ(static_cast<ZylModel::Model *>(registry.getModel("third"))->getExpDir(), jovString("/exp"));
    EXPECT_EQ(registry.getModel("broken"), nullptr);
    EXPECT_FALSE(registry.loadModels(nullptr, ""));
}

TEST(ModelUser, BindingByIdModelAndXml)
{
    {
        // Runs before the registry is created, showing that a model user works without one: no
        // model, an empty id and timestep -1.
        vornik::ModelUser unbound;
        EXPECT_EQ(unbound.getModel(), nullptr);
        EXPECT_EQ(unbound.getModelId(), jovString());
        EXPECT_EQ(unbound.getModelTimestep(), -1);
    }
    Registry registry;
    {
        vornik::ModelUser user;
        std::unique_ptr<jovTools::jovXMLElement> none(jovTools::jovXMLElement::createFromString("<View/>", false, true));
        user.configureWithXML(none.get());
        EXPECT_EQ(user.getModel(), nullptr);
        // With no Model element and no default model to fall back on, the user is given this
        // marker id instead of an empty one.
        EXPECT_EQ(user.getModelId(), jovString("NULL_MODEL"));
    }
    auto *pond = new ZylModel::VisibleModel();
    registry.addModel("pond", pond, true);
    vornik::ModelUser byDefault;
    // A user that was never bound gets the default model, while its own id remains empty.
    EXPECT_EQ(byDefault.getModel(), pond);
    EXPECT_EQ(byDefault.getModelId(), jovString());

    vornik::ModelUser user;
    // An unknown id is remembered as given, and the lookup returns null instead of falling back to
    // the default model.
    user.setModel(jovString("lake"));
    EXPECT_EQ(user.getModel(), nullptr);
    EXPECT_EQ(user.getModelId(), jovString("lake"));

    std::unique_ptr<jovTools::jovXMLElement> xml(
        jovTools::jovXMLElement::createFromString("<View><Model>pond</Model></View>", false, true));
    // The Model element replaces the earlier binding to lake.
    user.configureWithXML(xml.get());
    EXPECT_EQ(user.getModel(), pond);
    EXPECT_EQ(user.getModelId(), jovString("pond"));
    std::unique_ptr<jovTools::jovXMLElement> empty(jovTools::jovXMLElement::createFromString("<View/>", false, true));
    user.configureWithXML(empty.get());
    EXPECT_EQ(user.getModel(), pond); // the default model, under its name
    EXPECT_EQ(user.getModelId(), jovString("pond"));
}

} // namespace
