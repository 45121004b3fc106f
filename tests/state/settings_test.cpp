// Properties (reading property elements, the lookup order, changing them)
// and the per-user application settings with their enciphered file.
#include "values_test_support.h"

#include "jovTools/files/ApplicationSettings.h"
#include "jovTools/events/Listener.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/values/jovPageAccess.h"
#include "jovTools/values/jovProgramKeys.h"
#include "jovTools/values/jovProperty.h"
#include "jovTools/files/jovTextFile.h"
#include "jovTools/xml/jovXMLDocument.h"

#include "ProgramKeysCheck.h"
#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

using namespace jovTools;
using valuestest::xml;

namespace {

using SettingsDH = jovDataHolder;

// Alerts as title and message pairs in order of arrival. It lives outside the fixture because
// recordAlert is handed over as a plain function pointer, which can carry no object with it;
// Properties::SetUp empties it so that a test counts its own alerts alone.
std::vector<std::pair<jovString, jovString>> sAlerts;
void recordAlert(const jovString &title, const jovString &message)
{
    sAlerts.emplace_back(title, message);
}

// Read again at every call of settingsFolder, so a test can move the folder by assigning here,
// without installing the function a second time.
jovString sSettingsFolder;
jovString settingsFolder()
{
    return sSettingsFolder;
}

// Keeps a copy of each event, so a test can still look at its arguments after the call that raised
// it has returned.
class SettingListener : public Listener
{
public:
    void listen(ListenerEvent event, void *) override { events.push_back(event); }
    std::vector<ListenerEvent> events;
};

} // namespace

// The base fixture is set up first and torn down last, with the alert function installed in
// between. The tests make properties with a bare new and keep no pointer: constructing one is what
// enters it in the registry, where the lookups then find it by key.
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
        // Taken out before the base fixture is torn down, so nothing raised from there on lands in
        // sAlerts.
        jovProperty::setAlertFunction(nullptr);
        RegistryTest::TearDown();
    }

    // A failed ASSERT in a helper leaves the helper alone, not the test that called it: if the
    // file does not load, the test goes on and fails at its lookups. The document is local and
    // gone on return, so the properties read afterwards must not depend on it.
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
    // Must be set before the file is loaded: mainSliderCss takes its colour while loading, whereas
    // tagged keeps its expression and looks the colour up at each read. Set later, mainSliderCss
    // could not come out as red.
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
        // Starts as the opposite of what is expected, so the check below also proves that the
        // lookup wrote to it.
        bool found = false;
        EXPECT_EQ(jovProperty::getPropertyValue(c.key, &found), jovString(c.value));
        EXPECT_TRUE(found);
    }
    // Neither the name not.a.property nor an empty key may end up as an entry of the properties
    // group after loading.
    EXPECT_FALSE(SettingsDH::exists("not.a.property", "properties"));
    EXPECT_FALSE(SettingsDH::exists("", "properties"));

    // Values stay unexpanded in the registry, except for slider styles.
    SettingsDH::setDataHolderValue("colour", "blue", "g");
    // With the colour now blue, tagged follows it because its stored text is still the expression,
    // while mainSliderCss stays at the red it was given on loading. Reading the holder itself with
    // getData shows the text before expansion.
    EXPECT_EQ(jovProperty::getPropertyValue("tagged"), jovString("blue"));
    EXPECT_EQ(jovProperty::getPropertyValue("mainSliderCss"), jovString("red"));
    EXPECT_EQ(SettingsDH::getDataHolder("tagged", "properties", false)->getData(), jovString("$$_g::colour_$$"));

    // A null element is allowed in both places: loading does nothing, and a property made from it
    // has an empty id.
    jovProperty::loadProperties(nullptr);
    jovProperty nothing(static_cast<jovXMLElement *>(nullptr));
    EXPECT_EQ(nothing.getDataHolderId(), jovString(""));
}

// Four places are tried in turn: the setting with the extension, the plain setting, the property
// with the extension, the plain property. With the extension mac, the plain setting "s" therefore
// beats the property a.mac with its "2", and only the setting a.mac beats "s" in turn.
TEST_F(Properties, LookupOrderSettingsThenPropertiesExtendedKeyFirst)
{
    new jovProperty("a", "1");
    new jovProperty("a.mac", "2");
    EXPECT_EQ(jovProperty::getPropertyValue("a"), jovString("1")); // extension still UNSET
    // The extension is ordinary text even before anyone sets it, so a key that happens to end in
    // it is found first: "early" now wins over "1".
    new jovProperty("a.UNSET", "early");
    EXPECT_EQ(jovProperty::getPropertyValue("a"), jovString("early"));
    jovProperty::sPropertyExtension = "mac";
    EXPECT_EQ(jovProperty::getPropertyValue("a"), jovString("2"));

    SettingsDH::setDataHolderValue("a", "s", "appsettings");
    EXPECT_EQ(jovProperty::getPropertyValue("a"), jovString("s"));
    SettingsDH::setDataHolderValue("a.mac", "s-mac", "appsettings");
    EXPECT_EQ(jovProperty::getPropertyValue("a"), jovString("s-mac"));

    // An empty extension leaves just the plain keys, so the setting a.mac no longer counts and "s"
    // is back.
    jovProperty::sPropertyExtension = "";
    EXPECT_EQ(jovProperty::getPropertyValue("a"), jovString("s"));

    // Starts as true so that the check sees the lookup reset it; an empty result alone cannot tell
    // a missing key from an empty one.
    bool found = true;
    EXPECT_EQ(jovProperty::getPropertyValue("missing", &found), jovString(""));
    EXPECT_FALSE(found);
}

// Two different questions are asked of a setting: a read asks whether it exists, a write asks
// whether it has a value. An empty setting therefore answers the read with an empty text and found
// set, yet lets the property below it be changed.
TEST_F(Properties, AnEmptySettingHidesThePropertyButDoesNotLockIt)
{
    // No key here carries the extension, so both the read and the write have to fall back to the
    // plain key.
    jovProperty::sPropertyExtension = "mac";
    new jovProperty("a", "1");
    SettingsDH::setDataHolderValue("a", "", "appsettings");
    bool found = false;
    EXPECT_EQ(jovProperty::getPropertyValue("a", &found), jovString(""));
    EXPECT_TRUE(found);

    jovProperty::setPropertyValue("a", "changed");
    // Looks into the properties group directly, since getPropertyValue would still answer with the
    // empty setting and hide whether the write arrived.
    EXPECT_EQ(SettingsDH::getDataHolder("a", "properties", false)->getData(), jovString("changed"));
    // Writing a key that nobody has declared makes the property instead of failing.
    jovProperty::setPropertyValue("brand.new", "made");
    EXPECT_EQ(jovProperty::getPropertyValue("brand.new"), jovString("made"));
    EXPECT_TRUE(sAlerts.empty());
}

// The write is dropped in both rounds and the property keeps "1". What differs is the alert: none
// while dev.mode is unset, exactly one once it is true.
TEST_F(Properties, ASettingWithAValueLocksThePropertyAndWarnsOnlyDevelopers)
{
    new jovProperty("a", "1");
    SettingsDH::setDataHolderValue("a", "x", "appsettings");
    jovProperty::setPropertyValue("a", "2");
    // The properties group is read directly, as a normal lookup would return the setting's "x"
    // whether or not the write had gone through.
    EXPECT_EQ(SettingsDH::getDataHolder("a", "properties", false)->getData(), jovString("1"));
    EXPECT_TRUE(sAlerts.empty());

    new jovProperty("dev.mode", "true");
    jovProperty::setPropertyValue("a", "3");
    EXPECT_EQ(SettingsDH::getDataHolder("a", "properties", false)->getData(), jovString("1"));
    // An ASSERT rather than an EXPECT, because the next lines index the first alert and must not
    // run on an empty list.
    ASSERT_EQ(sAlerts.size(), 1u);
    EXPECT_EQ(sAlerts[0].first, jovString("Don't Do It!"));
    EXPECT_EQ(sAlerts[0].second,
              jovString("You cannot set the value of a property that has a corresponding application setting."));
}

// These keys are answered from the entry of server.environment.list whose id equals server.id,
// never from a plain property of the same name. An empty server.id takes the first entry, here
// "test". An id that matches no entry, such as "staging" or "LIVE" in the wrong case, gives an
// empty text and does not fall back to the first.
TEST_F(Properties, ServerKeysComeFromTheEnvironmentList)
{
    new jovProperty("server.environment.list",
                    "[{\"id\":\"test\",\"url\":\"https://test.example\",\"container\":\"c-test\","
                    "\"runtimeupdateurl\":\"https://test.example/up\"},"
                    "{\"id\":\"live\",\"url\":\"https://live.example\",\"container\":7}]");
    // Has to stay invisible throughout: even when the list is broken or empty, the lookups at the
    // end give an empty text and not this value.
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
        // The first round makes the property and the later ones change it; no setting named
        // server.id exists, so nothing locks it.
        jovProperty::setPropertyValue("server.id", c.serverId);
        EXPECT_EQ(jovProperty::getPropertyValue(c.key), jovString(c.value));
        // getProp treats an empty result like a missing one. An expected value whose first
        // character is the terminating zero therefore turns into "fallback", as for "live" with
        // cache.container, whose value is the number 7 and not a text.
        EXPECT_EQ(getProp(c.key, "fallback"), jovString(*c.value ? c.value : "fallback"));
    }

    // A list that cannot be parsed behaves as one without entries.
    jovProperty::setPropertyValue("server.environment.list", "not json");
    jovProperty::setPropertyValue("server.id", "");
    EXPECT_EQ(jovProperty::getPropertyValue("rest.server"), jovString(""));
    jovProperty::setPropertyValue("server.environment.list", "");
    EXPECT_EQ(jovProperty::getPropertyValue("rest.server"), jovString(""));
}

// The plain typed reads keep missing and empty apart: a missing number gives a marker value, an
// empty one gives zero. getProp and getPropAsBool do not, and answer both with the caller's
// default.
TEST_F(Properties, TypedReadsAndDefaults)
{
    loadFixture();
    new jovProperty("empty", "");
    new jovProperty("flag", "Yes");

    // The same property read as a float is 42.9, so the read as a whole number cuts the fraction
    // off and does not round to 43.
    EXPECT_EQ(jovProperty::getPropertyValueAsInt("count"), 42);
    EXPECT_FLOAT_EQ(jovProperty::getPropertyValueAsFloat("count"), 42.9f);
    jovProperty::sPropertyExtension = "mac";
    // The extension applies to typed reads too: the same key now gives the value for mac.
    EXPECT_EQ(jovProperty::getPropertyValueAsInt("count"), 7);

    // The two markers differ between the types, -999999 for a whole number and -1000000 for a
    // float, so a caller must compare with the one that belongs to the read it used.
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
    // The default of true is not used, so dev.mode has a text of its own in the loaded file; were
    // it missing or empty, this would be true.
    EXPECT_FALSE(getPropAsBool("dev.mode", true));
    EXPECT_TRUE(getPropAsBool("flag", false));
}

// ---------------------------------------------------------------------------
// Application settings

class Settings : public valuestest::RegistryTest
{
protected:
    // Points the settings at a subfolder of this test's own temporary folder, so no test reads or
    // overwrites the settings of the person running it. If the ASSERT fails, the test's body is
    // skipped but TearDown still runs.
    void SetUp() override
    {
        RegistryTest::SetUp();
        ASSERT_TRUE(mDir.isValid());
        sSettingsFolder = jovString(mDir.path()) + "/etext";
        ApplicationSettings::setFolderFunction(&settingsFolder);
        // A key inherited from the shell that starts the tests would change the cipher and break
        // the checks of the default key.
        unsetenv("VORNIK_SETTINGS_KEY");
    }
    void TearDown() override
    {
        // The folder function and the environment are shared by the whole process, so both are put
        // back here, which also happens after a test that stopped at a failed ASSERT.
        ApplicationSettings::setFolderFunction(nullptr);
        unsetenv("VORNIK_SETTINGS_KEY");
        RegistryTest::TearDown();
    }

    // The bytes as they lie on disk, still enciphered; readTextFromFile with the settings key
    // gives the plain text instead.
    static QByteArray storedFile()
    {
        return testsupport::readAll(ApplicationSettings::getApplicationSettingsFilePath().toQString());
    }

    // Made with the fixture object, before SetUp, and deleted with its contents when that object
    // goes, after TearDown. As each test has its own object, each starts without a settings file.
    QTemporaryDir mDir;
};

TEST_F(Settings, FilePathFollowsTheInstalledFolder)
{
    EXPECT_EQ(ApplicationSettings::getApplicationSettingsFilePath(), sSettingsFolder + "/folivant.settings");
    // From here on the default place is in force. The test asks for the path and sets nothing,
    // since a setting saved now would be written outside the temporary folder.
    ApplicationSettings::setFolderFunction(nullptr);
    EXPECT_TRUE(ApplicationSettings::getApplicationSettingsFilePath().EndsWith("/Vornik/folivant.settings"));
}

// One call of setValue does three things: it changes the value lookups see, writes the enciphered
// file and raises an event that names the setting and its new value.
TEST_F(Settings, SetValueStoresEnciphersAndBroadcasts)
{
    SettingListener listener;
    listener.registerAsListener("ApplicationSettingChanged", "ALL_MODELS");
    // Gives the setting something to hide: the lookup below must answer 11 and not this 3.
    new jovProperty("volume", "3");

    ApplicationSettings::setValue("volume", "11");
    EXPECT_EQ(ApplicationSettings::getValue("volume"), jovString("11"));
    EXPECT_EQ(jovProperty::getPropertyValue("volume"), jovString("11"));
    EXPECT_EQ(ApplicationSettings::getValue("unset.key"), jovString(""));

    const QByteArray stored = storedFile();
    EXPECT_TRUE(stored.startsWith("<CompressedEncrypted>"));
    // Even the names of the settings must not be legible in the file, not just their values.
    EXPECT_FALSE(stored.contains("volume"));

    // Exactly one event: the reads in between raise none. The check also guards the index in the
    // lines that follow.
    ASSERT_EQ(listener.events.size(), 1u);
    // Event names are compared without regard to case; the listener was registered with capitals.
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
    // Qt reports the rights of the current user in flags of their own beside those of the owner.
    // They are masked out, leaving the owner, group and others to be compared.
    EXPECT_EQ(ownerOnly, QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser));
    // Opens the file to the group and to others, so that the next setValue has something to
    // narrow; without this step the second check would pass on the mode left by the first write.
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
    // Done after the last setValue, because setValue itself narrows the mode again. What the check
    // below sees is then the work of clearAllBut.
    ASSERT_TRUE(QFile::setPermissions(path, ownerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    // The function given says which keys stay, not which go: true for cloud.key keeps it, and
    // volume is dropped from the file as well.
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
    // Enters the settings file under the name "settings", the name by which the end of this test
    // takes the entry out again.
    ApplicationSettings::installSecretFiles();
    const QString folder = sSettingsFolder.toQString();
    const QString file = ApplicationSettings::getApplicationSettingsFilePath().toQString();
    new jovProperty("volume", "3");
    ApplicationSettings::setValue("volume", "11");
    // The modes are set against the expected answers: the secret file is readable by others and
    // the harmless note is for its owner alone. A check that went by mode would get both wrong.
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
    ASSERT_TRUE(testsupport::writeAll(folder + "/folivant.settings.unreadable-2031", "old"));
    ASSERT_TRUE(testsupport::writeAll(folder + "/default/note.txt", "mine"));
    ASSERT_TRUE(QFile::setPermissions(folder + "/default/note.txt", QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    const QString elsewhere = mDir.path() + "/elsewhere";
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    // One link leads to the file under another name, the other to its folder, so the path has to
    // be resolved before name and place are compared.
    ASSERT_TRUE(QFile::link(file, elsewhere + "/link"));
    ASSERT_TRUE(QFile::link(folder, elsewhere + "/folder"));

    struct Case
    {
        QString path;
        bool secret;
    };
    // Both name and place must fit. The name in capitals counts, as does the name followed by a
    // dot and more; the right name inside the default subfolder does not. The folder is not itself
    // a secret file, which is why holdsSecretFile is asked about folders below.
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
    // Nothing was installed anew after the folder moved: the check asks for the current folder
    // each time. The old file still exists, yet its place no longer counts, and the new path
    // counts before any file is there.
    EXPECT_FALSE(pageaccess::isSecretFile(jovString(file)));
    EXPECT_TRUE(pageaccess::isSecretFile(sSettingsFolder + "/folivant.settings"));
    pageaccess::removeSecretFiles("settings");
    EXPECT_FALSE(pageaccess::isSecretFile(sSettingsFolder + "/folivant.settings"));
}

// The file is matched against the names known when it is loaded. Theme is declared again after the
// registry is emptied and comes back as "dark"; orphan is not and is passed over.
TEST_F(Settings, LoadingTakesOnlySettingsThatNameAPropertyOrSetting)
{
    new jovProperty("theme", "light");
    ApplicationSettings::setValue("theme", "dark");
    ApplicationSettings::setValue("orphan", "x");
    // Stands for a restart: it empties the properties along with the settings, so the properties
    // have to be declared again before loading, or theme would be passed over too.
    SettingsDH::clearAllDataHolders();

    new jovProperty("theme", "light");
    EXPECT_TRUE(ApplicationSettings::loadApplicationSettings());
    EXPECT_EQ(jovProperty::getPropertyValue("theme"), jovString("dark"));
    EXPECT_FALSE(SettingsDH::exists("orphan", "appsettings"));
}

// A setting a page set, or set from a page's text, is read back after a
// restart as the page's text, so that the lab's read of it expands it with
// the page's limits; the lab's own settings, and every entry of a file of an
// earlier version, read back as before.
TEST_F(Settings, APagesSettingStaysThePagesAfterARestart)
{
    // The first two flags are the two ways a value can be a page's: it is set while a PageScope is
    // active, or the caller says so through the last argument of setValue. The third flag is what
    // writtenByPage must answer after reloading.
    const struct {
        const char *key;
        bool pageScope;
        bool pageText;
        bool pagesAfter;
    } cases[] = {
        {"aa.bypage", true, false, true},
        {"aa.frompagetext", false, true, true},
        {"aa.bylab", false, false, false},
    };
    for (const auto &c : cases) {
        new jovProperty(c.key, "");
        // Lives for one round of the loop, so the page's scope of the first case has ended before
        // the next begins. The property is declared before it, outside the page's scope.
        const pageaccess::PageScope scope(c.pageScope);
        // The value is an expression on purpose, since the mark matters when such a text is
        // expanded. The checks below therefore compare getData, which returns it unexpanded.
        ApplicationSettings::setValue(c.key, "$$_JoinStrings{strings=/elsewhere,dh=DownloadDir}_$$", c.pageText);
    }
    SettingsDH::clearAllDataHolders();
    for (const auto &c : cases)
        new jovProperty(c.key, "");
    ASSERT_TRUE(ApplicationSettings::loadApplicationSettings());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        jovDataHolder *holder = SettingsDH::getDataHolder(c.key, "appsettings", false);
        ASSERT_NE(holder, nullptr);
        EXPECT_EQ(holder->getData(), jovString("$$_JoinStrings{strings=/elsewhere,dh=DownloadDir}_$$"));
        EXPECT_EQ(holder->writtenByPage(), c.pagesAfter);
    }

    // A file of an earlier version, without the mark: its entries are read
    // as they always were.
    SettingsDH::clearAllDataHolders();
    // Without this the entry would name nothing known and be passed over on loading, leaving no
    // holder to check.
    new jovProperty("aa.earlier", "");
    jovString path = ApplicationSettings::getApplicationSettingsFilePath();
    jovString text("<DataHolders><Group name=\"appsettings\"><DataHolder><Key><![CDATA[aa.earlier]]></Key>"
                   "<Value><![CDATA[kept]]></Value></DataHolder></Group></DataHolders>");
    // Written with the same key the loader uses, so the file opens normally and what is tested is
    // the entry without a mark.
    ASSERT_TRUE(jovTextFile::writePrivateTextToFile(path, text, false, ApplicationSettings::getSettingsKey()));
    ASSERT_TRUE(ApplicationSettings::loadApplicationSettings());
    jovDataHolder *earlier = SettingsDH::getDataHolder("aa.earlier", "appsettings", false);
    ASSERT_NE(earlier, nullptr);
    EXPECT_EQ(earlier->getData(), jovString("kept"));
    EXPECT_FALSE(earlier->writtenByPage());
}

TEST_F(Settings, MissingOrForeignFilesLeaveTheSettingsEmpty)
{
    new jovProperty("theme", "light");
    // Having no file is the normal first start and counts as success, not as a failure to load.
    EXPECT_TRUE(ApplicationSettings::loadApplicationSettings()); // no file yet
    EXPECT_TRUE(SettingsDH::getKeysForGroup("appsettings").empty());

    const QString path = ApplicationSettings::getApplicationSettingsFilePath().toQString();
    // Carries the outer tags of an enciphered file around a content that cannot be deciphered, so
    // it is recognised as a settings file and fails further in.
    const QByteArray unreadable = "<CompressedEncrypted>garbage</CompressedEncrypted>";
    ASSERT_TRUE(testsupport::writeAll(path, unreadable));
    // The program goes on with the defaults, as the alert says.
    EXPECT_TRUE(ApplicationSettings::loadApplicationSettings());
    EXPECT_TRUE(SettingsDH::getKeysForGroup("appsettings").empty());
    EXPECT_EQ(jovProperty::getPropertyValue("theme"), jovString("light"));

    // The unreadable file is kept aside, so the next saved setting loses nothing.
    EXPECT_FALSE(QFile::exists(path));
    const QStringList aside = QDir(sSettingsFolder.toQString()).entryList({"folivant.settings.unreadable-*"});
    // Must hold before aside[0] is used. The end of the name is chosen by the program, hence the
    // search with a wildcard.
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(testsupport::readAll(sSettingsFolder.toQString() + "/" + aside[0]), unreadable);
    // Saving starts a new file under the usual name and must leave the copy set aside byte for
    // byte as it was.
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
    // Clearing touches the settings alone, so the property's own value shows through again.
    EXPECT_EQ(jovProperty::getPropertyValue("theme"), jovString("light"));
    ApplicationSettings::clear(); // nothing left to remove
}

// The variable is read at each call of getSettingsKey, so a change takes effect at once, for the
// next write as for the next read. A file written under one key does not open under another.
TEST_F(Settings, TheCipherKeyIsAnInstallationSettingWithTheEarlierKeyAsDefault)
{
    // Without the variable the key is the one earlier installations used,
    // so their settings files still open.
    EXPECT_EQ(ApplicationSettings::getSettingsKey(), jovString("QuietHarbours"));
    new jovProperty("theme", "light");
    ApplicationSettings::setValue("theme", "dark");
    jovString path = ApplicationSettings::getApplicationSettingsFilePath();
    jovString plain;
    // Opened with the key written out instead of with getSettingsKey, so the test would notice if
    // the default changed.
    ASSERT_TRUE(jovTextFile::readTextFromFile(path, &plain, "QuietHarbours", nullptr));
    EXPECT_TRUE(plain.Contains("dark"));

    // An installation that sets its own key writes files that need that key.
    setenv("VORNIK_SETTINGS_KEY", "another pass phrase", 1);
    EXPECT_EQ(ApplicationSettings::getSettingsKey(), jovString("another pass phrase"));
    ApplicationSettings::setValue("theme", "blue");
    // Emptied first, as it still holds the text of the earlier read. The result of the next read
    // is left unchecked: what counts is that nothing of the new content comes out with the wrong
    // key.
    plain = jovString();
    jovTextFile::readTextFromFile(path, &plain, "QuietHarbours", nullptr);
    EXPECT_FALSE(plain.Contains("blue"));
    // Empties the registry so that "blue" can come from nowhere but the file, which also shows
    // that the whole file was written again under the new key.
    SettingsDH::clearAllDataHolders();
    new jovProperty("theme", "light");
    ApplicationSettings::loadApplicationSettings();
    EXPECT_EQ(jovProperty::getPropertyValue("theme"), jovString("blue"));

    setenv("VORNIK_SETTINGS_KEY", "", 1); // empty counts as unset
    EXPECT_EQ(ApplicationSettings::getSettingsKey(), jovString("QuietHarbours"));
}

// ---------------------------------------------------------------------------
// The program's own keys: read through the table that declares them, and
// never a page's to set

const bool kProgramKeysChecked = testsupport::checkProgramKeysAtEnd();

TEST_F(Properties, TheProgramsReadsGiveTheTablesDefaultsAndNameOnlyDeclaredKeys)
{
    // Unset or empty: the table's default.
    EXPECT_EQ(programkeys::text("startup.lab"), jovString("folivant_startup"));
    EXPECT_EQ(programkeys::text("CalculatorProgram"), jovString("galculator"));
    EXPECT_FALSE(programkeys::flag("dev.mode"));
    EXPECT_EQ(programkeys::whole("restservice.log.lifespan.days"), 7);
    // A holder's default comes back as text, here the word false, and not as a flag.
    EXPECT_EQ(programkeys::holder("CancelQuitEvent"), jovString("false"));
    // An empty property counts as unset for the program's accessors, so the table's default still
    // applies.
    new jovProperty("startup.lab", "");
    EXPECT_EQ(programkeys::text("startup.lab"), jovString("folivant_startup"));
    // Set: the settings before the properties, as every lookup.
    new jovProperty("startup.lab", "duckweed_pond");
    new jovProperty("dev.mode", "false");
    SettingsDH::setDataHolderValue("dev.mode", "true", "appsettings");
    EXPECT_EQ(programkeys::text("startup.lab"), jovString("duckweed_pond"));
    EXPECT_TRUE(programkeys::flag("dev.mode"));
    // What is read from the settings alone is never a property.
    new jovProperty("cloud.identity.host", "from.a.lab");
    // The property of this name exists but must not shine through, which keeps a lab's property
    // file from supplying the value.
    EXPECT_EQ(programkeys::setting("cloud.identity.host"), jovString());
    SettingsDH::setDataHolderValue("cloud.identity.host", "identity.example", "appsettings");
    EXPECT_EQ(programkeys::setting("cloud.identity.host"), jovString("identity.example"));

    // A name no row declares is recorded once, so that the test programs
    // fail on it, and still read.
    programkeys::clearUndeclaredReads();
    new jovProperty("not.a.program.key", "x");
    // The first read of an undeclared name also prints a line, which is caught here to be checked;
    // the capture has to be ended before another can begin.
    testing::internal::CaptureStderr();
    EXPECT_EQ(programkeys::text("not.a.program.key"), jovString("x"));
    // The same name again through another accessor: the list below must still hold it once.
    programkeys::flag("not.a.program.key");
    programkeys::holder("Not.Declared.Either");
    const std::string said = testing::internal::GetCapturedStderr();
    // Copied before the record is emptied. Emptying it matters because these names are read on
    // purpose and would otherwise be left on record after this test.
    const std::vector<jovString> undeclared = programkeys::undeclaredReads();
    programkeys::clearUndeclaredReads();
    EXPECT_EQ(undeclared, (std::vector<jovString>{"not.a.program.key", "Not.Declared.Either"}));
    EXPECT_NE(said.find("does not declare: not.a.program.key"), std::string::npos) << said;
    // Computed names are declared by a pattern.
    programkeys::holder("Diagram7.ConnectionStyle");
    EXPECT_TRUE(programkeys::undeclaredReads().empty());
}

// A page may set only keys outside the table and those the table opens to
// it, in any letter case and with any property extension; it reads all but
// the secret ones.
TEST_F(Properties, PagesMaySetOnlyKeysOutsideTheTableOrOpenToThem)
{
    // The rows fix how keys are matched: the whole name in any case, with an extension allowed
    // after it. So dev.mode.mac is the program's key, while dev.modes and my.dev.mode are not.
    // Pond.ConnectionStyle is reached through a pattern. In these rows a secret key is also one
    // pages may not write.
    const struct
    {
        const char *key;
        bool secret;
        bool pageMayWrite;
    } rows[] = {
        {"dev.mode", false, false},
        {"DEV.MODE", false, false},
        {"dev.mode.mac", false, false},
        {"startup.lab", false, false},
        {"default.user", false, false},
        {"CalculatorProgram", false, false},
        {"calculatorprogram.linux", false, false},
        {"server.id", false, false},
        {"BaseDir", false, false},
        {"CurrentLab", false, false},
        {"cloud.identity.key", true, false},
        {"Course.Data.Secret", true, false},
        {"proxy.password.mac", true, false},
        // Open: shared with pages by design.
        {"audible.enabled", false, true},
        {"PROMPT_USER_RESPONSE", false, true},
        {"CancelQuitEvent", false, true},
        {"CURRENT_COURSE", false, true},
        {"Pond.ConnectionStyle", false, true},
        // A lab's own keys, whatever their names.
        {"SecretWord", false, true},
        {"TokensLeft", false, true},
        {"dev.modes", false, true},
        {"my.dev.mode", false, true},
    };
    // Both questions depend on the key alone and are asked outside any PageScope; it is the writes
    // below that also depend on the scope.
    for (const auto &row : rows) {
        EXPECT_EQ(pageaccess::isSecretKey(row.key), row.secret) << row.key;
        EXPECT_EQ(pageaccess::isProtectedKey(row.key), !row.pageMayWrite) << row.key;
    }

    // Every path by which something of a page's sets or makes a holder.
    new jovProperty("dev.mode", "false");
    new jovProperty("audible.enabled", "false");
    testing::internal::CaptureStderr();
    {
        const pageaccess::PageScope page;
        for (const auto &row : rows) {
            // Each key gets groups of its own, so a holder found there later can only come from
            // this row's attempt.
            const jovString group = jovString("page-") + row.key;
            jovDataHolder::setDataHolderValue(row.key, "page", group);
            // The second route asks for a holder to be made and writes to it. The result is used
            // without a check also for refused keys, so getDataHolder has to hand out a usable
            // holder even then; that holder just must not appear in the registry.
            jovDataHolder::getDataHolder(row.key, group + "-made", true)->setData("page");
        }
        jovProperty::setPropertyValue("dev.mode", "true");
        jovProperty::setPropertyValue("startup.lab", "elsewhere");
        jovProperty::setPropertyValue("audible.enabled", "true");
        // A property element of something a page loads.
        const auto loaded = xml("<View><jovProperties><jovProperty><name>CalculatorProgram</name>"
                                "<value>/tmp/true</value></jovProperty></jovProperties></View>");
        // Elements loaded while the scope is active count as the page's writes as well, so this
        // one is refused like a direct call.
        jovProperty::loadProperties(loaded->getFirstChild("jovProperties"));
    }
    const std::string said = testing::internal::GetCapturedStderr();
    for (const auto &row : rows) {
        const jovString group = jovString("page-") + row.key;
        // Asked after the scope has ended. A refused write must leave no holder behind at all, not
        // even an empty one, since an existing empty setting would already hide a property.
        EXPECT_EQ(jovDataHolder::exists(row.key, group), row.pageMayWrite) << row.key;
        EXPECT_EQ(jovDataHolder::exists(row.key, group + "-made"), row.pageMayWrite) << row.key;
    }
    EXPECT_FALSE(programkeys::flag("dev.mode"));
    EXPECT_EQ(programkeys::text("startup.lab"), jovString("folivant_startup"));
    EXPECT_TRUE(programkeys::flag("audible.enabled"));
    EXPECT_EQ(programkeys::text("CalculatorProgram"), jovString("galculator"));
    // A refusal is reported by key on the error stream, not raised as an error to the caller.
    EXPECT_NE(said.find("Page write refused: CalculatorProgram"), std::string::npos) << said;

    // The program sets its own keys also while a page's action waits on it.
    {
        const pageaccess::PageScope page;
        // The table's setter passes where setDataHolderValue was refused for the same key above,
        // because the write is the program's own and not the page's.
        programkeys::setHolder("CurrentLab", "duckweed_pond");
    }
    EXPECT_EQ(programkeys::holder("CurrentLab"), jovString("duckweed_pond"));
}

// A page's attempts at the settings that decide how the program starts
// leave nothing in the settings file: the next start, which reads the
// deployment's properties and then that file, is as the deployment says.
TEST_F(Settings, ANextStartAfterAPagesAttemptsIsNotInDevelopmentMode)
{
    // The properties a start begins with. Run once before the page's attempts and once after the
    // registry is emptied, so both starts have the same ground.
    const auto deployment = [] {
        new jovProperty("dev.mode", "false");
        new jovProperty("startup.lab", "duckweed_pond");
        new jovProperty("default.user", "false");
        new jovProperty("page.colour", "green");
    };
    deployment();
    testing::internal::CaptureStderr();
    {
        const pageaccess::PageScope page;
        // Each key is tried by three routes: the settings call, a direct write to the settings
        // group, and a holder made there and then filled.
        for (const char *key : {"dev.mode", "Dev.Mode.mac", "startup.lab", "default.user", "CalculatorProgram"}) {
            ApplicationSettings::setValue(key, "true");
            jovDataHolder::setDataHolderValue(key, "true", "appsettings");
            jovDataHolder::getDataHolder(key, "appsettings", true)->setData("true");
        }
        // Comes last on purpose: this permitted write saves the settings group, so anything the
        // refused attempts had left in the group would now reach the file.
        ApplicationSettings::setValue("page.colour", "red"); // a lab's own setting
    }
    // Ends the capture and drops the text; the messages about refusals are checked in another
    // test.
    testing::internal::GetCapturedStderr();

    // The next start.
    SettingsDH::clearAllDataHolders();
    deployment();
    ASSERT_TRUE(ApplicationSettings::loadApplicationSettings());
    EXPECT_FALSE(programkeys::flag("dev.mode"));
    EXPECT_EQ(programkeys::text("startup.lab"), jovString("duckweed_pond"));
    EXPECT_FALSE(programkeys::flag("default.user"));
    EXPECT_EQ(programkeys::text("CalculatorProgram"), jovString("galculator"));
    EXPECT_EQ(jovProperty::getPropertyValue("page.colour"), jovString("red"));
    jovString path = ApplicationSettings::getApplicationSettingsFilePath();
    jovString plain;
    ASSERT_TRUE(jovTextFile::readTextFromFile(path, &plain, ApplicationSettings::getSettingsKey(), nullptr));
    EXPECT_FALSE(plain.Contains("dev.mode", false)) << plain;
}

namespace {

// The source with its comments blanked out (texts and characters kept).
QString withoutComments(const QString &code)
{
    // A single pass with one state per kind of text. Each character of a comment becomes a space
    // and line ends stay, so length and lines are unchanged. For example a//b, a line end and "//"
    // become a with three spaces, the line end and "//" untouched, because the second pair of
    // slashes lies inside a text.
    enum State { Code, Line, Block, Text, Character } state = Code;
    QString out;
    out.reserve(code.size());
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        // Past the end this is the null character, which equals none of those compared below, so
        // the last character needs no case of its own.
        const QChar next = i + 1 < code.size() ? code[i + 1] : QChar();
        switch (state) {
        case Code:
            if (c == '/' && (next == '/' || next == '*')) {
                state = next == '/' ? Line : Block;
                out += "  ";
                ++i;
                continue;
            }
            if (c == '"')
                state = Text;
            else if (c == '\'')
                state = Character;
            out += c;
            break;
        case Line:
            state = c == '\n' ? Code : Line;
            out += c == '\n' ? c : QChar(' ');
            break;
        case Block:
            if (c == '*' && next == '/') {
                state = Code;
                out += "  ";
                ++i;
            } else {
                out += c == '\n' ? c : QChar(' ');
            }
            break;
        // Both kinds of literal share the copying, but each ends at its own quote only, so the
        // character '"' does not open a text.
        case Text:
        case Character:
            out += c;
            // A backslash takes the next character with it, so an escaped quote does not end the
            // literal and an escaped backslash does not escape the quote behind it. The length
            // check covers a backslash at the very end.
            if (c == '\\' && i + 1 < code.size())
                out += code[++i];
            else if ((state == Text && c == '"') || (state == Character && c == '\''))
                state = Code;
            break;
        }
    }
    return out;
}

} // namespace

// Complete by construction: the program reads its own keys only through the
// accessors of the table, each naming a declared key, and writes those pages
// may not set only through the table's setters (which hold while a page's
// action waits). The raw getters are for names that labs and pages give.
TEST(ProgramKeys, TheProgramReadsOnlyKeysItsTableDeclares)
{
    // The table: one row per name, each with its meaning.
    std::set<QString> names;
    for (const programkeys::Key &row : programkeys::table()) {
        // Put in lower case first, so two rows that differ only in case count as duplicates, in
        // keeping with the lookup of keys in any case.
        EXPECT_TRUE(names.insert(QString(row.name).toLower()).second) << row.name;
        EXPECT_STRNE(row.meaning, "") << row.name;
    }

    // A quoted text whose content is captured, with escaped characters allowed inside. Joined to
    // the patterns below, it makes group 1 the function and, for writes and accessors, group 2 the
    // key. A call such as getProp("dev.mode", "") is found; getProp(name) is not, since its key is
    // not fixed in the source.
    const QString literal = QStringLiteral("\"((?:[^\"\\\\]|\\\\.)*)\"");
    // A raw read of a literal key, or of a constant holding one.
    const QRegularExpression rawRead(
        QStringLiteral("\\b(getPropertyValue(?:AsBool|AsInt|AsFloat)?|getPropAsBool|getProp|getDataHolderValue|"
                       "ApplicationSettings::getValue)\\s*\\(\\s*(?:(?:jovTools::)?jovString\\s*\\(\\s*)?(")
        + literal + QStringLiteral("|(?:\\w+::)*k[A-Z]\\w*)"));
    // Unlike a raw read, which always fails, a raw write found here is judged by its key: keys
    // that pages may set can be written this way.
    const QRegularExpression rawWrite(
        QStringLiteral("\\b(setDataHolderValue|setPropertyValue|ApplicationSettings::setValue)\\s*\\(\\s*") + literal);
    const QRegularExpression accessor(
        QStringLiteral("\\bprogramkeys::(text|flag|whole|setting|holder|defaultOf|setHolder|setSetting|setProperty)"
                       "\\s*\\(\\s*")
        + literal);

    // Only the program's own folder is searched. The tests lie outside it and use the raw calls
    // freely.
    const QString root = QStringLiteral(VORNIK_SOURCE_DIR) + "/src";
    QDirIterator files(root, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
    int scanned = 0;
    int accessorCalls = 0;
    while (files.hasNext()) {
        const QString path = files.next();
        const QString file = path.mid(root.size() + 1);
        // Comments go first, so a call quoted in one is not counted; texts must stay because the
        // keys are in them.
        const QString code = withoutComments(QString::fromUtf8(testsupport::readAll(path)));
        ++scanned;
        for (auto match = rawRead.globalMatch(code); match.hasNext();) {
            const auto found = match.next();
            // Records the failure and goes on, so one run lists every offending call with its
            // file.
            ADD_FAILURE() << file.toStdString() << ": " << found.captured(0).toStdString()
                          << ": the program reads its own keys through jovTools::programkeys";
        }
        for (auto match = rawWrite.globalMatch(code); match.hasNext();) {
            const auto found = match.next();
            if (pageaccess::isProtectedKey(jovString(found.captured(2))))
                ADD_FAILURE() << file.toStdString() << ": " << found.captured(0).toStdString()
                              << ": the program sets the keys it keeps through jovTools::programkeys";
        }
        for (auto match = accessor.globalMatch(code); match.hasNext();) {
            const auto found = match.next();
            ++accessorCalls;
            EXPECT_TRUE(programkeys::isDeclared(jovString(found.captured(2))))
                << file.toStdString() << ": " << found.captured(0).toStdString() << ": no row declares the key";
        }
    }
    // The loops above also pass when they find nothing. These lower limits make the test fail if
    // the folder is wrong or the accessor pattern stops matching.
    EXPECT_GT(scanned, 500);
    EXPECT_GT(accessorCalls, 100);
}

// The settings file holds any text but a NUL, where a file's text ends: a
// setting whose key or value holds one is not kept, and one that reaches the
// settings group another way is left out of the file. Whatever is written
// reads back at the next start, the program's own settings with it, and
// nothing is set aside as unreadable.
TEST_F(Settings, EveryEntryOfTheFileReadsBack)
{
    // Built from a count and a character, since a literal "\0" would be taken as an empty text.
    // The cases keep QByteArray for the same reason: it carries its length past a NUL.
    const QByteArray nul(1, '\0');
    const struct {
        QByteArray key;
        QByteArray value;
    } cases[] = {
        {"x" + nul, "1"},
        {"theme" + nul, "light"},
        {nul, ""},
        {"odd", "a" + nul + "b"},
        {"odd", nul},
    };
    const auto declare = [] {
        new jovProperty("theme", "light");
        new jovProperty("odd", "plain");
    };
    for (const auto &c : cases) {
        // Each case runs by two routes. First setValue is given the odd entry itself and must not
        // keep it; then the entry is put straight into the group, and saving must leave it out.
        for (const bool direct : {false, true}) {
            // Shown in hexadecimal because a NUL would not be visible: the first case reads
            // 7800=31.
            SCOPED_TRACE(c.key.toHex().toStdString() + "=" + c.value.toHex().toStdString()
                         + (direct ? " in the group" : ""));
            SettingsDH::clearAllDataHolders();
            declare();
            // The file of the previous round is still on disk. This saves the freshly emptied
            // group over it, so a volume of 11 from a direct round cannot return in the next one,
            // which expects 3.
            ApplicationSettings::setValue("theme", "dark");
            if (direct) {
                // Set in the settings group, then written with the next setting.
                SettingsDH::setDataHolderValue(jovString(c.key), jovString(c.value), "appsettings");
                // An ordinary setting whose saving writes the whole group, the odd entry's turn
                // included. It must survive although its neighbour is left out.
                ApplicationSettings::setValue("volume", "11");
            } else {
                ApplicationSettings::setValue(jovString(c.key), jovString(c.value));
                // For odd the check is the next one instead: with no setting kept, getValue falls
                // through to the property and gives "plain".
                if (c.key != "odd") {
                    EXPECT_FALSE(SettingsDH::exists(jovString(c.key), "appsettings"));
                }
                EXPECT_EQ(ApplicationSettings::getValue("odd"), jovString("plain"));
            }

            SettingsDH::clearAllDataHolders();
            declare();
            // Declared only now, before loading, because a stored setting is taken up only if its
            // name is known. Its 3 is what remains when the file holds no volume.
            new jovProperty("volume", "3");
            EXPECT_TRUE(ApplicationSettings::loadApplicationSettings());
            // A file that could not be read would have been moved aside under such a name, so an
            // empty list shows that it opened.
            EXPECT_TRUE(QDir(sSettingsFolder.toQString()).entryList({"*unreadable*"}).isEmpty());
            EXPECT_EQ(jovProperty::getPropertyValue("theme"), jovString("dark"));
            EXPECT_EQ(jovProperty::getPropertyValue("volume"), jovString(direct ? "11" : "3"));
            EXPECT_EQ(jovProperty::getPropertyValue("odd"), jovString("plain"));
        }
    }
}
