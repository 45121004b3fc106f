// A student's web storage: where each group is filed, the stored form and
// its cipher, the newer of the local and the cloud copy winning, copies that
// cannot be used, clearing, saving in the background and at once, and the
// loads and saves around a login, a lab change and quitting.
#include "StorageTestSupport.h"

#include "app/functions/DataHolderFunctionEvaluator.h"
#include "app/runtime/AppServices.h"
#include "jovTools/events/Broadcaster.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/values/jovProgramKeys.h"
#include "jovTools/xml/jovXMLElement.h"
#include "online/course/Student.h"
#include "online/course/WebStorage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

using namespace onlinetest;
using namespace storagetest;
using jovTools::jovDataHolder;
using jovTools::jovTimestamp;
using jovTools::jovXMLElement;
using vornik::Student;
using vornik::WebStorage;

namespace {

// The container the storage under test saves into: the tests look here for its objects and plant
// their own copies here.
const QString kContainer = "webstore";

// Runs one store, "42", inside the application and cloud set up by the base class. Its helpers
// craft a copy with a chosen time stamp, put it where the storage looks for its local file or
// cloud object, and read a value back through the storage, so a test can decide which copy is
// newer without waiting for the clock.
class WebStorageTest : public CloudAppTest
{
protected:
    void SetUp() override
    {
        // The storage is built after the base set-up and released before the base tear-down, so it
        // lives wholly inside the environment the base provides.
        CloudAppTest::SetUp();
        storage = std::make_unique<WebStorage>("42");
    }
    void TearDown() override
    {
        // A test may already have released the storage; resetting an empty pointer again does
        // nothing.
        storage.reset();
        CloudAppTest::TearDown();
    }

    // The data holder group behind a storage group, such as "42__global__WEB_STORAGE" for
    // "global". Tests use it to reach the values directly, past the storage's own get and set.
    jovString holderGroup(const char *group) const { return storage->getWebStorageDataHolderGroup(group); }

    // The stored form of the values under the time stamp; the group's own
    // values are left as they were before.
    QByteArray storedCopy(const char *group, const std::map<std::string, std::string> &values,
                          const char *stamp) const
    {
        // packageValues packs whatever the live group holds, so the group is borrowed: its values
        // are noted, replaced by the given ones for the packing, and put back afterwards. Skipping
        // the clearing would let the group's present values slip into the copy.
        const jovString holders = holderGroup(group);
        std::map<std::string, std::string> before;
        for (const jovString &key : jovDataHolder::getKeysForGroup(holders))
            before[str(key)] = str(jovDataHolder::getDataHolderValue(key, holders));
        jovDataHolder::clearDataHolderGroup(holders);
        for (const auto &entry : values)
            jovDataHolder::setDataHolderValue(entry.first.c_str(), entry.second.c_str(), holders);
        std::unique_ptr<jovXMLElement> package(storage->packageValues(group));
        // The restoring runs before the check for a missing package, so the group is put back on
        // both ways out.
        jovDataHolder::clearDataHolderGroup(holders);
        for (const auto &entry : before)
            jovDataHolder::setDataHolderValue(entry.first.c_str(), entry.second.c_str(), holders);
        // packageValues yields null while web storage is disabled; the result is then empty.
        if (!package)
            return QByteArray();
        // Only the enciphered values are taken from the package. The envelope is written by hand
        // so that it carries the caller's stamp.
        return "<WebStorage>\n\t<TimeStamp>" + QByteArray(stamp) + "</TimeStamp>\n\t<EncryptedValues>"
               + package->getFirstChild("EncryptedValues")->getValue(false).toByteArray()
               + "</EncryptedValues>\n</WebStorage>\n";
    }

    // The path is worked out anew at each call and follows CURRENT_COURSE: for a lab group it
    // changes with the course, while "global" stays in the store's root folder.
    QString localPath(const char *group) const { return storage->getWebStoragePath(group, true).toQString(); }
    void putCloud(const char *group, const QByteArray &text) const
    {
        // The object gets the name the storage itself would use, such as "42-lab1.xml". A failing
        // ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(cloud->addObjects(kContainer, QJsonObject{
                                                      {storage->getWebStorageFile(group).toQString(),
                                                       QString::fromUtf8(text)}}));
    }
    std::string value(const char *key, const char *group) const { return str(storage->get(key, group)); }

    std::unique_ptr<WebStorage> storage;
};

TEST_F(WebStorageTest, GroupsAreFiledByStoreGroupAndCourse)
{
    // The startup lab is filed like "global", in the root folder and not in the course's; the
    // "startmod" case below depends on this setting.
    setProperty("startup.lab", "startmod");
    jovDataHolder::setDataHolderValue("CURRENT_COURSE", "bio101", "ContextMacroGroup");
    const QString root = saveDir() + "/42/webstorage";

    struct Case
    {
        const char *group;
        const char *file;
        QString folder;
    };
    // The file name keeps letters, non-ASCII ones included, and digits: "my_module-2" loses its
    // underscore and hyphen to become "mymodule2", and "Ökologie 3.1" loses the space and the dot
    // to become "Ökologie31". Only the two ordinary labs go into the folder of bio101.
    const Case cases[] = {
        {"my_module-2", "42-mymodule2.xml", root + "/bio101"},
        {"global", "42-global.xml", root},
        {"startmod", "42-startmod.xml", root},
        {"Ökologie 3.1", "42-Ökologie31.xml", root + "/bio101"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.file, str(storage->getWebStorageFile(c.group))) << c.group;
        EXPECT_EQ((c.folder + "/" + QString::fromUtf8(c.file)).toStdString(),
                  storage->getWebStoragePath(c.group, false).toQString().toStdString())
            << c.group;
    }
    EXPECT_EQ("42__global__WEB_STORAGE", str(storage->getWebStorageDataHolderGroup("global")));

    // A store or course name that would lead out of its folder stays inside.
    jovDataHolder::setDataHolderValue("CURRENT_COURSE", "../../elsewhere", "ContextMacroGroup");
    const QString escaped = storage->getWebStoragePath("mod", false).toQString();
    // The prefix alone would not be enough, since a path can begin with the root and climb out
    // again through "..", hence the second check.
    EXPECT_TRUE(escaped.startsWith(root + "/")) << escaped.toStdString();
    EXPECT_FALSE(escaped.contains("/../")) << escaped.toStdString();
    // The slash in the store name is percent-encoded, so "../x" becomes the single folder name
    // "..%2Fx" and no longer means the parent folder.
    WebStorage odd("../x");
    EXPECT_TRUE(odd.getWebStoragePath("global", false).toQString().startsWith(saveDir() + "/..%2Fx/"));
}

TEST_F(WebStorageTest, TheStoredFormIsStampedAndEnciphered)
{
    storage->set("answer", "mitochondria", "global");
    // The flags stand for the local copy, the cloud copy and saving at once. With the last one set
    // both copies are in place on return, so they can be read without waiting.
    ASSERT_TRUE(storage->saveValues("global", true, true, true));

    const QByteArray file = readFile(localPath("global"));
    std::unique_ptr<jovXMLElement> root(jovXMLElement::createFromString(jovString(file), false, false));
    ASSERT_TRUE(root);
    EXPECT_EQ("WebStorage", str(root->getName()));
    const std::vector<jovXMLElement *> children = root->getAllChildren();
    ASSERT_EQ(2u, children.size());
    EXPECT_EQ("TimeStamp", str(children[0]->getName()));
    EXPECT_EQ("EncryptedValues", str(children[1]->getName()));
    // Four digits for the year and two for each other part, as in 2024-01-01_10.00.00.
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d{2}-\\d{2}_\\d{2}\\.\\d{2}\\.\\d{2}$")
                    .match(children[0]->getValue(false).toQString())
                    .hasMatch());
    // Neither the file nor the Base64 of its values shows them.
    const QByteArray values = QByteArray::fromBase64(children[1]->getValue(false).toByteArray());
    EXPECT_FALSE(file.contains("mitochondria"));
    // Decoding first matters because the former form was plain XML in Base64: a search of the file
    // text alone would not find the value there. The name of the wrapping element must not show
    // either.
    EXPECT_FALSE(values.contains("mitochondria"));
    EXPECT_FALSE(values.contains("DataHolders"));
    // The cloud object is the same text.
    EXPECT_EQ(file.toStdString(), cloudObject(kContainer, "42-global.xml"));

    // Read back, the values are the group's.
    jovTimestamp time = jovTimestamp::nullTimestamp();
    // The stamp comes back through the reference argument. It starts out null, so the match below
    // proves that it was read from the file.
    std::unique_ptr<jovXMLElement> holders(storage->extractDataHoldersElement(jovString(file), time));
    ASSERT_TRUE(holders);
    EXPECT_EQ(str(children[0]->getValue(false)), str(time.text));
    EXPECT_TRUE(holders->toJovString(false, false).Contains("mitochondria"));
}

TEST_F(WebStorageTest, TheNewerCopyIsLoaded)
{
    struct Case
    {
        const char *name;
        QByteArray local;
        QByteArray cloudCopy;
        bool loaded;
        const char *expected; // the value of "colour" afterwards
    };
    // One second decides the first case: 10.00.01 in the cloud beats 10.00.00. On a tie the local
    // copy wins. A newer copy whose values cannot be read gives way to the older usable one, as
    // with the local stamp of 2025 against the cloud's of 2024. A root element other than
    // WebStorage disqualifies a file, so its stamp of 2030 counts for nothing.
    const Case cases[] = {
        {"cloud later", storedCopy("lab1", {{"colour", "red"}}, "2024-01-01_10.00.00"),
         storedCopy("lab1", {{"colour", "blue"}}, "2024-01-01_10.00.01"), true, "blue"},
        {"equal stamps", storedCopy("lab1", {{"colour", "red"}}, "2024-01-01_10.00.00"),
         storedCopy("lab1", {{"colour", "blue"}}, "2024-01-01_10.00.00"), true, "red"},
        {"local later", storedCopy("lab1", {{"colour", "red"}}, "2024-03-01_10.00.00"),
         storedCopy("lab1", {{"colour", "blue"}}, "2024-01-01_10.00.00"), true, "red"},
        {"newer local unusable",
         "<WebStorage><TimeStamp>2025-01-01_00.00.00</TimeStamp><EncryptedValues>!!</EncryptedValues></WebStorage>",
         storedCopy("lab1", {{"colour", "blue"}}, "2024-01-01_10.00.00"), true, "blue"},
        {"only cloud", QByteArray(), storedCopy("lab1", {{"colour", "blue"}}, "2020-01-01_00.00.00"), true,
         "blue"},
        {"foreign local file", "<Other><TimeStamp>2030-01-01_00.00.00</TimeStamp></Other>",
         storedCopy("lab1", {{"colour", "blue"}}, "2020-01-01_00.00.00"), true, "blue"},
        {"no stamp anywhere", "not xml", "<WebStorage/>", false, "unset"},
    };
    for (const Case &c : cases) {
        // Each case starts from the same two values. "unset" shows whether a load touched the key,
        // and "untouched" is in none of the copies, so it shows whether a load drops keys it does
        // not bring.
        jovDataHolder::clearDataHolderGroup(holderGroup("lab1"));
        storage->set("colour", "unset", "lab1");
        storage->set("untouched", "kept", "lab1");
        // Removes what the previous case left, as an empty local copy stands for no file at all.
        QFile::remove(localPath("lab1"));
        if (!c.local.isEmpty())
            writeFile(localPath("lab1"), c.local);
        putCloud("lab1", c.cloudCopy);

        EXPECT_EQ(c.loaded, storage->loadValues("lab1", true, true)) << c.name;
        EXPECT_EQ(c.expected, value("colour", "lab1")) << c.name;
        // A copy sets its own keys and leaves the others as they were.
        EXPECT_EQ("kept", value("untouched", "lab1")) << c.name;
    }

    // Without network only the local copy counts.
    writeFile(localPath("lab1"), storedCopy("lab1", {{"colour", "red"}}, "2024-01-01_10.00.00"));
    // The cloud copy is given the later stamp, September against January, and would win if it were
    // reached. Getting "red" therefore shows it was left out, and the load still succeeds.
    putCloud("lab1", storedCopy("lab1", {{"colour", "blue"}}, "2024-09-01_10.00.00"));
    cloud->setNetworkUp(false);
    EXPECT_TRUE(storage->loadValues("lab1", true, true));
    EXPECT_EQ("red", value("colour", "lab1"));
}

TEST_F(WebStorageTest, OldAndForeignCopies)
{
    const jovString holders = holderGroup("global");
    // Builds a copy in the former form: the values are merely Base64, with no cipher, so a test
    // can write any group and key into it by hand.
    auto oldForm = [&](const QByteArray &dataHolders) {
        return "<WebStorage><TimeStamp>2023-05-05_05.05.05</TimeStamp><EncryptedValues>" + dataHolders.toBase64()
               + "</EncryptedValues></WebStorage>";
    };

    // A copy of the former form (the Base64 of the plain XML) is read ...
    writeFile(localPath("global"),
              oldForm("<DataHolders><Group name=\"" + holders.toByteArray()
                      + "\"><DataHolder><Key>score</Key><Value>17</Value></DataHolder>"
                        "<DataHolder><Key>SliderCss</Key><Value>QSlider { image: url(/x.png) }</Value></DataHolder>"
                        "</Group>"
                        "<Group name=\"appsettings\"><DataHolder><Key>cloud.identity.key</Key><Value>stolen</Value>"
                        "</DataHolder></Group></DataHolders>"));
    // The current value is noted rather than assumed, so the test holds whether or not the setting
    // already has one.
    const std::string keyBefore = str(jovDataHolder::getDataHolderValue("cloud.identity.key", "appsettings"));
    ASSERT_TRUE(storage->loadValues("global", true, false));
    EXPECT_EQ("17", value("score", "global"));
    // ... for its own group only, and none of the keys the program reads
    // (whose lookups would find them in this group too).
    EXPECT_EQ(keyBefore, str(jovDataHolder::getDataHolderValue("cloud.identity.key", "appsettings")));
    // Looks for the holder itself, since an empty value could also mean a holder that exists.
    // SliderCss stands in the store's own group, so it is refused for its key, not for its group.
    EXPECT_EQ(jovDataHolder::getDataHolder("SliderCss", holders, false), nullptr);

    // ... and written enciphered at its next save.
    ASSERT_TRUE(storage->saveValues("global", true, false, true));
    const QByteArray saved = readFile(localPath("global"));
    // Twelve Base64 characters encode nine bytes, here "<DataHold", the start of any values saved
    // in the former form.
    EXPECT_FALSE(saved.contains(QByteArray("<DataHolders").toBase64().left(12)));
    EXPECT_FALSE(saved.contains("score"));
    // Emptied first, so that the 17 can only come from the newly written file.
    jovDataHolder::clearDataHolderGroup(holders);
    ASSERT_TRUE(storage->loadValues("global", true, false));
    EXPECT_EQ("17", value("score", "global"));

    // Another student's copy cannot be read under this student's key.
    WebStorage other("7");
    // Set directly in the group of store "7" and packed by that store, then written to the path
    // where store "42" looks for its own file.
    jovDataHolder::setDataHolderValue("score", "99", other.getWebStorageDataHolderGroup("global"));
    std::unique_ptr<jovXMLElement> package(other.packageValues("global"));
    writeFile(localPath("global"), package->toJovString(false, false).toByteArray());
    jovTimestamp time = jovTimestamp::nullTimestamp();
    std::unique_ptr<jovXMLElement> unusable(
        storage->extractDataHoldersElement(jovString(readFile(localPath("global"))), time));
    // The stamp lies outside the cipher, so it is read although the values are not. A caller must
    // test the returned element and not take a valid time for a usable copy.
    EXPECT_FALSE(unusable);
    EXPECT_FALSE(time.isNull());
    EXPECT_FALSE(storage->loadValues("global", true, false));
    EXPECT_EQ("17", value("score", "global"));
}

TEST_F(WebStorageTest, DisabledStorageKeepsNothing)
{
    // Set while storage is still enabled, to show that disabling also hides values that are
    // already there.
    storage->set("before", "1", "global");
    setProperty("disable.webstorage", "true");
    storage->set("key", "value", "global");
    EXPECT_EQ("", value("before", "global"));
    // Read past the storage, because its get returns nothing while disabled and could not tell
    // whether set had stored the value.
    EXPECT_EQ("", str(jovDataHolder::getDataHolderValue("key", holderGroup("global"))));
    EXPECT_EQ(nullptr, std::unique_ptr<jovXMLElement>(storage->packageValues("global")).get());
    // A save with storage disabled counts as done, not as failed: it returns true and writes
    // neither copy.
    EXPECT_TRUE(storage->saveValues("global", true, true, true));
    EXPECT_FALSE(QFileInfo::exists(localPath("global")));
    // Starts as true, so the check below passes only if the lookup itself reports the object
    // missing.
    bool found = true;
    cloudObject(kContainer, "42-global.xml", &found);
    EXPECT_FALSE(found);

    writeFile(localPath("global"), storedCopy("global", {{"k", "v"}}, "2024-01-01_00.00.00"));
    EXPECT_FALSE(storage->loadValues("global", true, true));

    // Local and cloud copies can be turned off one by one.
    setProperty("disable.webstorage", "false");
    setProperty("disable.webstorage.local", "true");
    QFile::remove(localPath("global"));
    EXPECT_TRUE(storage->saveValues("global", true, true, true));
    EXPECT_FALSE(QFileInfo::exists(localPath("global")));
    cloudObject(kContainer, "42-global.xml", &found);
    EXPECT_TRUE(found);
}

TEST_F(WebStorageTest, BackgroundSavesEndWithTheNewestValues)
{
    // Twenty saves follow closely without waiting, each with a newer value; only the twentieth
    // also goes to the cloud. Whatever becomes of the steps between, both copies must end at 20.
    for (int i = 1; i <= 20; ++i) {
        storage->set("step", jovString::stringFromInt(i), "lab1");
        ASSERT_TRUE(storage->saveValues("lab1", true, i == 20, false));
    }
    // Background saves may still be under way when saveValues returns, so both waits come before
    // the copies are examined.
    storage->finishLocalWrites();
    waitForWorkers();

    jovDataHolder::clearDataHolderGroup(holderGroup("lab1"));
    ASSERT_TRUE(storage->loadValues("lab1", true, false));
    EXPECT_EQ("20", value("step", "lab1"));
    jovDataHolder::clearDataHolderGroup(holderGroup("lab1"));
    // With the local file gone and its flag off, the value can only come from the cloud object.
    QFile::remove(localPath("lab1"));
    ASSERT_TRUE(storage->loadValues("lab1", false, true));
    EXPECT_EQ("20", value("step", "lab1"));

    // A save at once is never overtaken by one still in the background.
    storage->set("step", "background", "lab1");
    storage->saveValues("lab1", true, false, false);
    storage->set("step", "final", "lab1");
    ASSERT_TRUE(storage->saveValues("lab1", true, false, true));
    // Gives the earlier background save time to land, if it still could, before the file is read.
    pumpFor(50);
    jovDataHolder::clearDataHolderGroup(holderGroup("lab1"));
    ASSERT_TRUE(storage->loadValues("lab1", true, false));
    EXPECT_EQ("final", value("step", "lab1"));
}

TEST_F(WebStorageTest, FailedSavesAreReported)
{
    storage->set("k", "v", "lab1");
    // A folder where the file should be: it cannot be written.
    QDir().mkpath(localPath("lab1") + "/blocked");
    cloud->addFault(QJsonObject{{"method", "PUT"}, {"target", "42-lab1"}, {"status", 500}});
    OutputCapture capture;
    // Both targets fail in one call and both are reported, so a failed file does not keep the
    // cloud save from being tried.
    EXPECT_FALSE(storage->saveValues("lab1", true, true, true));
    const QByteArray output = capture.finish();
    EXPECT_TRUE(output.contains("Web storage not saved (file)")) << output.toStdString();
    EXPECT_TRUE(output.contains("Web storage not saved (cloud)")) << output.toStdString();
    EXPECT_TRUE(QFileInfo(localPath("lab1") + "/blocked").isDir());
}

TEST_F(WebStorageTest, Clearing)
{
    // With a course set, lab1 and lab2 are filed under "bio" while "global" stays in the root
    // folder; the "ALL" case below rests on that difference.
    jovDataHolder::setDataHolderValue("CURRENT_COURSE", "bio", "ContextMacroGroup");
    auto fill = [&] {
        for (const char *group : {"global", "lab1", "lab2"}) {
            storage->set("k", group, group);
            ASSERT_TRUE(storage->saveValues(group, true, true, true));
        }
        // Neighbours that must survive each clearing: another store's group and object, and
        // "42x-global.xml", which a match on "42" without the hyphen would wrongly take.
        jovDataHolder::setDataHolderValue("k", "other student", "7__global__WEB_STORAGE");
        ASSERT_TRUE(cloud->addObjects(kContainer, QJsonObject{{"7-global.xml", "x"}, {"42x-global.xml", "y"}}));
    };
    auto cloudNames = [&] {
        QStringList names = cloud->objects().value(kContainer).toObject().keys();
        names.sort();
        return names.join(",").toStdString();
    };

    // "ALL_MODULES": every group of the store, no file but its own.
    fill();
    storage->clearValues("ALL_MODULES", true, false);
    for (const char *group : {"global", "lab1", "lab2"}) {
        EXPECT_EQ("", value("k", group)) << group;
        EXPECT_TRUE(QFileInfo::exists(localPath(group))) << group;
    }
    EXPECT_EQ("other student", str(jovDataHolder::getDataHolderValue("k", "7__global__WEB_STORAGE")));

    // "Global" is "global"; its file and object go.
    fill();
    storage->clearValues("Global", true, true);
    waitForWorkers();
    EXPECT_EQ("", value("k", "global"));
    EXPECT_EQ("lab1", value("k", "lab1"));
    EXPECT_FALSE(QFileInfo::exists(localPath("global")));
    EXPECT_EQ("42-lab1.xml,42-lab2.xml,42x-global.xml,7-global.xml", cloudNames());

    // "ALL": the folder of the store's files (the course's) and every object
    // of the store.
    fill();
    storage->clearValues("ALL", true, true);
    waitForWorkers();
    // Only the course folder goes, with both lab files in it. The local file of "global" lies
    // above it and stays, though its cloud object is removed with the others.
    EXPECT_FALSE(QFileInfo::exists(saveDir() + "/42/webstorage/bio"));
    EXPECT_TRUE(QFileInfo::exists(localPath("global")));
    EXPECT_EQ("42x-global.xml,7-global.xml", cloudNames());
    EXPECT_EQ("", value("k", "lab2"));

    // Without a container no cloud request is made.
    setContainer("");
    // Earlier steps made requests of their own; dropping them lets the count below cover this
    // clearing alone.
    cloud->clearRequests();
    storage->clearValues("lab1", false, true);
    waitForWorkers();
    EXPECT_EQ(0, cloud->requests("", "/v1/").size());
}

TEST_F(WebStorageTest, LoginLabChangeAndQuit)
{
    (*app)->setCurLab("lab1");
    // These copies are made while the fixture's storage still exists, since the helpers work
    // through it. It is then released, leaving the student's own object as the storage the test
    // works with.
    writeFile(localPath("global"), storedCopy("global", {{"name", "Bob"}}, "2024-01-01_00.00.00"));
    putCloud("lab1", storedCopy("lab1", {{"progress", "3"}}, "2024-01-01_00.00.00"));
    putCloud("lab2", storedCopy("lab2", {{"progress", "9"}}, "2024-01-01_00.00.00"));
    storage.reset();

    // The user id known: "global" and the current lab are loaded.
    Student *student = addStudent("bob", "42");
    WebStorage *own = student->getWebStorageObject();
    ASSERT_NE(nullptr, own);
    EXPECT_EQ("42", str(own->getStoreName()));
    EXPECT_EQ("Bob", str(own->get("name", "global")));
    // An empty group name means the current lab, here lab1. The copy of lab2 is in the cloud too,
    // but is not loaded before that lab is entered.
    EXPECT_EQ("3", str(own->get("progress", "")));
    EXPECT_EQ("", str(own->get("progress", "lab2")));

    // Before a lab change the current values are saved and the new lab's loaded.
    own->set("progress", "4", "lab1");
    own->set("seen", "yes", "global");
    // The new lab's values are there as soon as the broadcast returns, whereas the saves of the
    // old ones may still be running and are waited for below.
    jovTools::Broadcaster::Broadcast("AboutToLoadExperiment", "ALL_MODELS", {{"Lab", "lab2"}, {"Experiment", "e"}});
    EXPECT_EQ("9", str(own->get("progress", "lab2")));
    own->finishLocalWrites();
    waitForWorkers();
    jovDataHolder::clearDataHolderGroup(own->getWebStorageDataHolderGroup("lab1"));
    jovDataHolder::clearDataHolderGroup(own->getWebStorageDataHolderGroup("global"));
    // One group is read back from the cloud only and the other from its file only, so both kinds
    // of copy are shown to hold the values from before the change.
    ASSERT_TRUE(own->loadValues("lab1", false, true));
    ASSERT_TRUE(own->loadValues("global", true, false));
    EXPECT_EQ("4", str(own->get("progress", "lab1")));
    EXPECT_EQ("yes", str(own->get("seen", "global")));

    // At quit the application saves through its service, at once.
    ASSERT_TRUE(vornik::appServices().saveStudentWebStorage);
    own->set("last", "words", "global");
    EXPECT_TRUE(vornik::appServices().saveStudentWebStorage("global"));
    EXPECT_NE(std::string::npos,
              cloudObject(kContainer, "42-global.xml").find("TimeStamp"));
    jovDataHolder::clearDataHolderGroup(own->getWebStorageDataHolderGroup("global"));
    ASSERT_TRUE(own->loadValues("global", true, false));
    EXPECT_EQ("words", str(own->get("last", "global")));

    // With no student left the service can still be called, and answers false.
    Student::releaseAll();
    EXPECT_FALSE(vornik::appServices().saveStudentWebStorage("global"));
}

} // namespace

// The stored values are the pages' (a page fills them, and the local copy is
// a file pages may write): a tag in one acts as the page's when the lab reads
// it after a load, so it moves no folder the program keeps.
TEST_F(WebStorageTest, ALoadedValueStaysThePagesData)
{
    vornik::DataHolderFunctionEvaluator evaluator;
    jovDataHolder *const before = jovDataHolder::sDataHolderFunctionEvaluator;
    // The evaluator is a local object behind a static pointer, so the previous one is put back at
    // the end; otherwise later tests would use a destroyed object.
    jovDataHolder::sDataHolderFunctionEvaluator = &evaluator;
    const jovString home("/home/student"), elsewhere("/home/student/elsewhere");
    jovTools::programkeys::setHolder("DownloadDir", home);
    const jovString holders = holderGroup("global");
    // A copy of the former form, written as a page could write it.
    const QByteArray planted = "$$_JoinStrings{strings=" + elsewhere.toByteArray() + ",dh=DownloadDir}_$$";
    writeFile(localPath("global"),
              "<WebStorage><TimeStamp>2023-05-05_05.05.05</TimeStamp><EncryptedValues>"
                  + ("<DataHolders><Group name=\"" + holders.toByteArray() + "\"><DataHolder><Key>note</Key><Value>"
                     + planted + "</Value></DataHolder></Group></DataHolders>")
                        .toBase64()
                  + "</EncryptedValues></WebStorage>");
    ASSERT_TRUE(storage->loadValues("global", true, false));

    testing::internal::CaptureStderr();
    // The tag names the stored value by group and key, as "42__global__WEB_STORAGE::note", so the
    // planted tag is met while the first one is being replaced.
    const jovString shown = jovDataHolder::replaceDataTagsWithData(jovString("$$_") + holders + "::note_$$");
    testing::internal::GetCapturedStderr();
    // The planted tag is still evaluated and gives its text; only its write to the program's
    // folder has no effect, so DownloadDir remains the home folder.
    EXPECT_EQ(str(shown), str(elsewhere));
    EXPECT_EQ(str(jovDataHolder::getDataHolderValue("DownloadDir", "")), str(home));

    jovTools::programkeys::setHolder("DownloadDir", "");
    jovDataHolder::sDataHolderFunctionEvaluator = before;
}
