// Properties (reading property elements, the lookup order, changing them)
// and the per-user application settings with their enciphered file.
#include "values_test_support.h"

#include "jovTools/files/ApplicationSettings.h"
#include "jovTools/events/Listener.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/values/jovPageAccess.h"
#include "jovTools/values/jovProperty.h"
#include "jovTools/files/jovTextFile.h"
#include "jovTools/xml/jovXMLDocument.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace jovTools;
using valuestest::xml;

namespace {

using SettingsDH = jovDataHolder;

std::vector<std::pair<jovString, jovString>> sAlerts;
void recordAlert(const jovString &title, const jovString &message)
{
    sAlerts.emplace_back(title, message);
}

jovString sSettingsFolder;
jovString settingsFolder()
{
    return sSettingsFolder;
}

class SettingListener : public Listener
{
public:
    void listen(ListenerEvent event, void *) override { events.push_back(event); }
    std::vector<ListenerEvent> events;
};

} // namespace

class Properties : public valuestest::RegistryTest
{
protected:
    void SetUp() override
    {
        RegistryTest::SetUp();
        sAlerts.clear();
        jovProperty::setAlertFunction(&recordAlert);
    }
    void TearDown() override
    {
        jovProperty::setAlertFunction(nullptr);
        RegistryTest::TearDown();
    }

    static void loadFixture()
    {
        jovXMLDocument document;
        ASSERT_TRUE(document.loadDocument(jovString(testsupport::fixturePath("state/jovProps.xml")), true,
                                          jovString()));
        jovProperty::loadProperties(document.getFirstNonCommentElement());
    }
};

TEST_F(Properties, PropertiesFileIsReadElementByElement)
{
    SettingsDH::setDataHolderValue("colour", "red", "g");
    loadFixture();
    const struct {
        const char *key;
        const char *value;
    } cases[] = {
        {"app.name", "Test Lab"},
        {"mixed.case", "attr-value"},
        {"attr.name", "from attributes"},
        {"child.wins", "child"},
        {"repeated", "second"},
        {"tagged", "red"},
        {"mainSliderCss", "red"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        bool found = false;
        EXPECT_EQ(jovProperty::getPropertyValue(c.key, &found), jovString(c.value));
        EXPECT_TRUE(found);
    }
    EXPECT_FALSE(SettingsDH::exists("not.a.property", "properties"));
    EXPECT_FALSE(SettingsDH::exists("", "properties"));

    // Values stay unexpanded in the registry, except for slider styles.
    SettingsDH::setDataHolderValue("colour", "blue", "g");
    EXPECT_EQ(jovProperty::getPropertyValue("tagged"), jovString("blue"));
    EXPECT_EQ(jovProperty::getPropertyValue("mainSliderCss"), jovString("red"));
    EXPECT_EQ(SettingsDH::getDataHolder("tagged", "properties", false)->getData(), jovString("$$_g::colour_$$"));

    jovProperty::loadProperties(nullptr);
    jovProperty nothing(static_cast<jovXMLElement *>(nullptr));
    EXPECT_EQ(nothing.getDataHolderId(), jovString(""));
}

TEST_F(Properties, LookupOrderSettingsThenPropertiesExtendedKeyFirst)
{
    new jovProperty("a", "1");
    new jovProperty("a.mac", "2");
    EXPECT_EQ(jovProperty::getPropertyValue("a"), jovString("1")); // extension still UNSET
    new jovProperty("a.UNSET", "early");
    EXPECT_EQ(jovProperty::getPropertyValue("a"), jovString("early"));
    jovProperty::sPropertyExtension = "mac";
    EXPECT_EQ(jovProperty::getPropertyValue("a"), jovString("2"));

    SettingsDH::setDataHolderValue("a", "s", "appsettings");
    EXPECT_EQ(jovProperty::getPropertyValue("a"), jovString("s"));
    SettingsDH::setDataHolderValue("a.mac", "s-mac", "appsettings");
    EXPECT_EQ(jovProperty::getPropertyValue("a"), jovString("s-mac"));

    jovProperty::sPropertyExtension = "";
    EXPECT_EQ(jovProperty::getPropertyValue("a"), jovString("s"));

    bool found = true;
    EXPECT_EQ(jovProperty::getPropertyValue("missing", &found), jovString(""));
    EXPECT_FALSE(found);
}

TEST_F(Properties, AnEmptySettingHidesThePropertyButDoesNotLockIt)
{
    jovProperty::sPropertyExtension = "mac";
    new jovProperty("a", "1");
    SettingsDH::setDataHolderValue("a", "", "appsettings");
    bool found = false;
    EXPECT_EQ(jovProperty::getPropertyValue("a", &found), jovString(""));
    EXPECT_TRUE(found);

    jovProperty::setPropertyValue("a", "changed");
    EXPECT_EQ(SettingsDH::getDataHolder("a", "properties", false)->getData(), jovString("changed"));
    jovProperty::setPropertyValue("brand.new", "made");
    EXPECT_EQ(jovProperty::getPropertyValue("brand.new"), jovString("made"));
    EXPECT_TRUE(sAlerts.empty());
}

TEST_F(Properties, ASettingWithAValueLocksThePropertyAndWarnsOnlyDevelopers)
{
    new jovProperty("a", "1");
    SettingsDH::setDataHolderValue("a", "x", "appsettings");
    jovProperty::setPropertyValue("a", "2");
    EXPECT_EQ(SettingsDH::getDataHolder("a", "properties", false)->getData(), jovString("1"));
    EXPECT_TRUE(sAlerts.empty());

    new jovProperty("dev.mode", "true");
    jovProperty::setPropertyValue("a", "3");
    EXPECT_EQ(SettingsDH::getDataHolder("a", "properties", false)->getData(), jovString("1"));
    ASSERT_EQ(sAlerts.size(), 1u);
    EXPECT_EQ(sAlerts[0].first, jovString("Don't Do It!"));
    EXPECT_EQ(sAlerts[0].second,
              jovString("You cannot set the value of a property that has a corresponding application setting."));
}

TEST_F(Properties, ServerKeysComeFromTheEnvironmentList)
{
    new jovProperty("server.environment.list",
                    "[{\"id\":\"test\",\"url\":\"https://test.example\",\"container\":\"c-test\","
                    "\"runtimeupdateurl\":\"https://test.example/up\"},"
                    "{\"id\":\"live\",\"url\":\"https://live.example\",\"container\":7}]");
    new jovProperty("rest.server", "ignored plain property");
    const struct {
        const char *serverId;
        const char *key;
        const char *value;
    } cases[] = {
        {"live", "rest.server", "https://live.example"},
        {"", "rest.server", "https://test.example"},
        {"", "runtime.update.url", "https://test.example/up"},
        {"test", "cache.container", "c-test"},
        {"live", "cache.container", ""}, // not a text
        {"live", "runtime.update.url", ""},
        {"staging", "rest.server", ""},
        {"LIVE", "rest.server", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.serverId) + " " + c.key);
        jovProperty::setPropertyValue("server.id", c.serverId);
        EXPECT_EQ(jovProperty::getPropertyValue(c.key), jovString(c.value));
        EXPECT_EQ(getProp(c.key, "fallback"), jovString(*c.value ? c.value : "fallback"));
    }

    jovProperty::setPropertyValue("server.environment.list", "not json");
    jovProperty::setPropertyValue("server.id", "");
    EXPECT_EQ(jovProperty::getPropertyValue("rest.server"), jovString(""));
    jovProperty::setPropertyValue("server.environment.list", "");
    EXPECT_EQ(jovProperty::getPropertyValue("rest.server"), jovString(""));
}

TEST_F(Properties, TypedReadsAndDefaults)
{
    loadFixture();
    new jovProperty("empty", "");
    new jovProperty("flag", "Yes");

    EXPECT_EQ(jovProperty::getPropertyValueAsInt("count"), 42);
    EXPECT_FLOAT_EQ(jovProperty::getPropertyValueAsFloat("count"), 42.9f);
    jovProperty::sPropertyExtension = "mac";
    EXPECT_EQ(jovProperty::getPropertyValueAsInt("count"), 7);

    EXPECT_EQ(jovProperty::getPropertyValueAsInt("missing"), -999999);
    EXPECT_FLOAT_EQ(jovProperty::getPropertyValueAsFloat("missing"), -1000000.0f);
    EXPECT_FALSE(jovProperty::getPropertyValueAsBool("missing"));
    EXPECT_EQ(jovProperty::getPropertyValueAsInt("empty"), 0);
    EXPECT_FLOAT_EQ(jovProperty::getPropertyValueAsFloat("empty"), 0.0f);
    EXPECT_TRUE(jovProperty::getPropertyValueAsBool("flag"));
    EXPECT_FALSE(jovProperty::getPropertyValueAsBool("dev.mode"));

    EXPECT_EQ(getProp("empty", "d"), jovString("d"));
    EXPECT_EQ(getProp("missing", "d"), jovString("d"));
    EXPECT_EQ(getProp("app.name", "d"), jovString("Test Lab"));
    EXPECT_TRUE(getPropAsBool("empty", true));
    EXPECT_FALSE(getPropAsBool("dev.mode", true));
    EXPECT_TRUE(getPropAsBool("flag", false));
}

// ---------------------------------------------------------------------------
// Application settings

class Settings : public valuestest::RegistryTest
{
protected:
    void SetUp() override
    {
        RegistryTest::SetUp();
        ASSERT_TRUE(mDir.isValid());
        sSettingsFolder = jovString(mDir.path()) + "/etext";
        ApplicationSettings::setFolderFunction(&settingsFolder);
        unsetenv("VORNIK_SETTINGS_KEY");
    }
    void TearDown() override
    {
        ApplicationSettings::setFolderFunction(nullptr);
        unsetenv("VORNIK_SETTINGS_KEY");
        RegistryTest::TearDown();
    }

    static QByteArray storedFile()
    {
        return testsupport::readAll(ApplicationSettings::getApplicationSettingsFilePath().toQString());
    }

    QTemporaryDir mDir;
};

TEST_F(Settings, FilePathFollowsTheInstalledFolder)
{
    EXPECT_EQ(ApplicationSettings::getApplicationSettingsFilePath(), sSettingsFolder + "/folivant.settings");
    ApplicationSettings::setFolderFunction(nullptr);
    EXPECT_TRUE(ApplicationSettings::getApplicationSettingsFilePath().EndsWith("/Vornik/folivant.settings"));
}

TEST_F(Settings, SetValueStoresEnciphersAndBroadcasts)
{
    SettingListener listener;
    listener.registerAsListener("ApplicationSettingChanged", "ALL_MODELS");
    new jovProperty("volume", "3");

    ApplicationSettings::setValue("volume", "11");
    EXPECT_EQ(ApplicationSettings::getValue("volume"), jovString("11"));
    EXPECT_EQ(jovProperty::getPropertyValue("volume"), jovString("11"));
    EXPECT_EQ(ApplicationSettings::getValue("unset.key"), jovString(""));

    const QByteArray stored = storedFile();
    EXPECT_TRUE(stored.startsWith("<CompressedEncrypted>"));
    EXPECT_FALSE(stored.contains("volume"));

    ASSERT_EQ(listener.events.size(), 1u);
    EXPECT_TRUE(listener.events[0].isEvent("applicationsettingchanged"));
    EXPECT_EQ(listener.events[0].getArgumentValueForKey("Setting"), jovString("volume"));
    EXPECT_EQ(listener.events[0].getArgumentValueForKey("Value"), jovString("11"));

    // The file holds the data-holder XML of the settings group alone.
    jovString path = ApplicationSettings::getApplicationSettingsFilePath();
    jovString plain;
    ASSERT_TRUE(jovTextFile::readTextFromFile(path, &plain, ApplicationSettings::getSettingsKey(), nullptr));
    EXPECT_EQ(plain, SettingsDH::toXmlString("appsettings", ""));
    EXPECT_TRUE(plain.Contains("<Group name=\"appsettings\">"));
    EXPECT_FALSE(plain.Contains("<Group name=\"properties\""));
}

TEST_F(Settings, TheFileIsForItsOwnerOnly)
{
    // The cipher's key is in the program: the file's mode keeps it private,
    // also when it replaces a file that others could read.
    const QString path = ApplicationSettings::getApplicationSettingsFilePath().toQString();
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    new jovProperty("volume", "3");
    ApplicationSettings::setValue("volume", "11");
    EXPECT_EQ(ownerOnly, QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser));
    ASSERT_TRUE(QFile::setPermissions(path, ownerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    ApplicationSettings::setValue("volume", "12");
    EXPECT_EQ(ownerOnly, QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser));
}

TEST_F(Settings, ClearingAllButSomeKeepsTheFileForItsOwnerOnly)
{
    // What is kept is what pages may not touch: the secrets among them.
    const QString path = ApplicationSettings::getApplicationSettingsFilePath().toQString();
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    new jovProperty("volume", "3");
    new jovProperty("cloud.key", "");
    ApplicationSettings::setValue("volume", "11");
    ApplicationSettings::setValue("cloud.key", "s3cret");
    ASSERT_TRUE(QFile::setPermissions(path, ownerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    ApplicationSettings::clearAllBut([](const jovString &key) { return key == "cloud.key"; });
    EXPECT_EQ(ownerOnly, QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser));
    jovString file = ApplicationSettings::getApplicationSettingsFilePath();
    jovString plain;
    ASSERT_TRUE(jovTextFile::readTextFromFile(file, &plain, ApplicationSettings::getSettingsKey(), nullptr));
    EXPECT_TRUE(plain.Contains("s3cret"));
    EXPECT_FALSE(plain.Contains("volume"));
}

// The settings file and the copies kept of it are secret by their name and
// place, whatever their mode and by whatever path they are named; the files
// beside them, even kept to their owner, are not.
TEST_F(Settings, TheSettingsFileIsSecretByNameWhereverTheFolderIs)
{
    ApplicationSettings::installSecretFiles();
    const QString folder = sSettingsFolder.toQString();
    const QString file = ApplicationSettings::getApplicationSettingsFilePath().toQString();
    new jovProperty("volume", "3");
    ApplicationSettings::setValue("volume", "11");
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
    ASSERT_TRUE(testsupport::writeAll(folder + "/folivant.settings.unreadable-2031", "old"));
    ASSERT_TRUE(testsupport::writeAll(folder + "/default/note.txt", "mine"));
    ASSERT_TRUE(QFile::setPermissions(folder + "/default/note.txt", QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    const QString elsewhere = mDir.path() + "/elsewhere";
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(QFile::link(file, elsewhere + "/link"));
    ASSERT_TRUE(QFile::link(folder, elsewhere + "/folder"));

    struct Case
    {
        QString path;
        bool secret;
    };
    const Case cases[] = {
        {file, true},
        {"file://" + file, true},
        {folder + "/FOLIVANT.SETTINGS", true},
        {folder + "/default/../folivant.settings", true},
        {folder + "/folivant.settings.unreadable-2031", true},
        {folder + "/folivant.settings.a1B2c3", true}, // not written yet
        {elsewhere + "/link", true},
        {elsewhere + "/folder/folivant.settings", true},
        {folder + "/default/note.txt", false},
        {folder + "/default/folivant.settings", false},
        {folder, false},
        {QString(), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pageaccess::isSecretFile(jovString(c.path)), c.secret) << c.path.toStdString();
    EXPECT_TRUE(pageaccess::holdsSecretFile(jovString(folder)));
    EXPECT_TRUE(pageaccess::holdsSecretFile(jovString(elsewhere))); // the link to the file counts
    EXPECT_FALSE(pageaccess::holdsSecretFile(jovString(folder + "/default")));

    // The entry follows the folder the application object installs.
    sSettingsFolder = jovString(mDir.path()) + "/moved";
    EXPECT_FALSE(pageaccess::isSecretFile(jovString(file)));
    EXPECT_TRUE(pageaccess::isSecretFile(sSettingsFolder + "/folivant.settings"));
    pageaccess::removeSecretFiles("settings");
    EXPECT_FALSE(pageaccess::isSecretFile(sSettingsFolder + "/folivant.settings"));
}

TEST_F(Settings, LoadingTakesOnlySettingsThatNameAPropertyOrSetting)
{
    new jovProperty("theme", "light");
    ApplicationSettings::setValue("theme", "dark");
    ApplicationSettings::setValue("orphan", "x");
    SettingsDH::clearAllDataHolders();

    new jovProperty("theme", "light");
    EXPECT_TRUE(ApplicationSettings::loadApplicationSettings());
    EXPECT_EQ(jovProperty::getPropertyValue("theme"), jovString("dark"));
    EXPECT_FALSE(SettingsDH::exists("orphan", "appsettings"));
}

TEST_F(Settings, MissingOrForeignFilesLeaveTheSettingsEmpty)
{
    new jovProperty("theme", "light");
    EXPECT_TRUE(ApplicationSettings::loadApplicationSettings()); // no file yet
    EXPECT_TRUE(SettingsDH::getKeysForGroup("appsettings").empty());

    const QString path = ApplicationSettings::getApplicationSettingsFilePath().toQString();
    const QByteArray unreadable = "<CompressedEncrypted>garbage</CompressedEncrypted>";
    ASSERT_TRUE(testsupport::writeAll(path, unreadable));
    // The program goes on with the defaults, as the alert says.
    EXPECT_TRUE(ApplicationSettings::loadApplicationSettings());
    EXPECT_TRUE(SettingsDH::getKeysForGroup("appsettings").empty());
    EXPECT_EQ(jovProperty::getPropertyValue("theme"), jovString("light"));

    // The unreadable file is kept aside, so the next saved setting loses nothing.
    EXPECT_FALSE(QFile::exists(path));
    const QStringList aside = QDir(sSettingsFolder.toQString()).entryList({"folivant.settings.unreadable-*"});
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(testsupport::readAll(sSettingsFolder.toQString() + "/" + aside[0]), unreadable);
    ApplicationSettings::setValue("theme", "dark");
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(testsupport::readAll(sSettingsFolder.toQString() + "/" + aside[0]), unreadable);
}

TEST_F(Settings, ClearEmptiesTheGroupAndRemovesTheFile)
{
    new jovProperty("theme", "light");
    ApplicationSettings::setValue("theme", "dark");
    ASSERT_TRUE(QFile::exists(ApplicationSettings::getApplicationSettingsFilePath().toQString()));
    ApplicationSettings::clear();
    EXPECT_FALSE(QFile::exists(ApplicationSettings::getApplicationSettingsFilePath().toQString()));
    EXPECT_TRUE(SettingsDH::getKeysForGroup("appsettings").empty());
    EXPECT_EQ(jovProperty::getPropertyValue("theme"), jovString("light"));
    ApplicationSettings::clear(); // nothing left to remove
}

TEST_F(Settings, TheCipherKeyIsAnInstallationSettingWithTheEarlierKeyAsDefault)
{
    // Without the variable the key is the one earlier installations used,
    // so their settings files still open.
    EXPECT_EQ(ApplicationSettings::getSettingsKey(), jovString("QuietHarbours"));
    new jovProperty("theme", "light");
    ApplicationSettings::setValue("theme", "dark");
    jovString path = ApplicationSettings::getApplicationSettingsFilePath();
    jovString plain;
    ASSERT_TRUE(jovTextFile::readTextFromFile(path, &plain, "QuietHarbours", nullptr));
    EXPECT_TRUE(plain.Contains("dark"));

    // An installation that sets its own key writes files that need that key.
    setenv("VORNIK_SETTINGS_KEY", "another pass phrase", 1);
    EXPECT_EQ(ApplicationSettings::getSettingsKey(), jovString("another pass phrase"));
    ApplicationSettings::setValue("theme", "blue");
    plain = jovString();
    jovTextFile::readTextFromFile(path, &plain, "QuietHarbours", nullptr);
    EXPECT_FALSE(plain.Contains("blue"));
    SettingsDH::clearAllDataHolders();
    new jovProperty("theme", "light");
    ApplicationSettings::loadApplicationSettings();
    EXPECT_EQ(jovProperty::getPropertyValue("theme"), jovString("blue"));

    setenv("VORNIK_SETTINGS_KEY", "", 1); // empty counts as unset
    EXPECT_EQ(ApplicationSettings::getSettingsKey(), jovString("QuietHarbours"));
}
