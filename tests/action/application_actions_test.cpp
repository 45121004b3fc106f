// The application actions: data holders, properties and values; loops and
// broadcasts; data packets and output logs; files, modules and processes; and
// what actions from pages may not do.
#include "ActionTestSupport.h"
#include "TestSupport.h"
#include "PeakMemory.h"
#include "FileSizeLimit.h"
#include "OpenFilesLimit.h"
#include "ProgramKeysCheck.h"
#include "action/Action.h"
#include "action/ActionPerformer.h"
#include "action/ApplicationActions.h"
#include "action/Commands.h"
#include "action/jovComboAction.h"
#include "app/functions/DataHolderFunctionEvaluator.h"
#include "data/TableDataFormatter.h"
#include "jovTools/base/jovPrompt.h"
#include "jovTools/files/ApplicationSettings.h"
#include "jovTools/files/jovFileUtils.h"
#include "jovTools/files/jovPageFiles.h"
#include "jovTools/files/jovZipUtils.h"
#include "jovTools/events/ActionText.h"
#include "jovTools/events/Listener.h"
#include "jovTools/events/ListenerEvent.h"
#include "jovTools/events/WaitingWork.h"
#include "jovTools/packets/jovDataFormatter.h"
#include "jovTools/packets/jovDataPacket.h"
#include "jovTools/packets/jovDataPacketReceiver.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/values/jovFloatValue.h"
#include "jovTools/values/jovPageAccess.h"
#include "jovTools/values/jovProgramKeys.h"
#include "jovTools/values/jovProperty.h"
#include "jovTools/values/jovValueOwner.h"
#include "jovTools/xml/jovXMLElement.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <memory>
#include <map>
#include <memory>
#include <string>
#include <vector>

using jovTools::jovDataHolder;

namespace {
const bool kProgramKeysChecked = testsupport::checkProgramKeysAtEnd();
} // namespace
using jovTools::jovString;
using vornik::Action;
using vornik::ActionManager;
using vornik::ActionOrigin;

namespace {

jovString holder(const char *id)
{
    return jovDataHolder::getDataHolderValue(id, "");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Answers the prompt service's questions as the test says, and records them.
class ScriptedPrompt : public jovTools::jovPromptSink
{
public:
    bool showAlert(const jovString &title, const jovString &message) override
    {
        alerts.push_back(title.IsEmpty() ? message : title + " / " + message);
        return true;
    }
    bool askYesNo(const jovString &, const jovString &, bool, bool *yes) override
    {
        *yes = answerYes;
        ++questions;
        return true;
    }
    bool askForFile(bool save, const jovString &, const jovString &startFolder, const jovString &, bool, bool,
                    jovString *path) override
    {
        fileAsks.push_back(jovString(save ? "save:" : "open:") + startFolder);
        *path = chosenFile;
        return true;
    }
    std::vector<jovString> alerts;
    std::vector<jovString> fileAsks;
    jovString chosenFile;
    bool answerYes = false;
    int questions = 0;
};

// Keeps the last packet it received.
class KeepingReceiver : public jovTools::jovDataPacketReceiver
{
public:
    void receiveDataPacket(jovTools::jovDataPacket &packet, bool clearFirst) override
    {
        last = packet;
        cleared = clearFirst;
        ++received;
    }
    jovTools::jovDataPacket last;
    bool cleared = false;
    int received = 0;
};

class QuietFormatter : public jovTools::jovDataFormatter
{
public:
    QuietFormatter() : jovTools::jovDataFormatter(nullptr) {}
    void getCurrentDataValues(jovTools::jovDataPacket &) override {}
    void getSuggestedDataLabels(jovTools::jovDataPacket &) override {}
    void configureWithXML(jovTools::jovXMLElement *) override {}
    bool writeFormattedData(jovTools::jovOutputStream *, int) override { return true; }
};

class EventCatcher : public jovTools::Listener
{
public:
    EventCatcher() : jovTools::Listener(nullptr) { registerAsListener("appactionprobe", "ALL_MODELS"); }
    void listen(ListenerEvent event, void *) override { events.push_back(event); }
    std::vector<ListenerEvent> events;
};

// A lab listener: its configured actions run when its event comes.
class ConfiguredListener : public jovTools::Listener
{
public:
    explicit ConfiguredListener(const char *xml) : jovTools::Listener(nullptr)
    {
        std::unique_ptr<jovTools::jovXMLElement> element(jovTools::jovXMLElement::createFromString(xml, false, true));
        configureListenerWithXML(element.get());
    }
    void listen(ListenerEvent, void *) override {}
};

class AppActionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        host.saveDir = jovString(folder.path() + "/save");
        QDir().mkpath(host.saveDir.toQString());
        ActionManager::setHost(&host);
        manager = ActionManager::Init();
        // "test" records what the loops issue.
        manager->getPerformerForName("test")->registerHandler("test", [this](Action *a) {
            issued.push_back(a->toString());
            origins.push_back(a->getOrigin());
            return 0;
        });
        jovTools::jovPrompt::setSink(&prompt);
    }
    void TearDown() override
    {
        jovTools::jovPrompt::setSink(nullptr);
        ActionManager::Release();
        ActionManager::setHost(nullptr);
        jovDataHolder::setDataHolderValue("DownloadDir", "", "");
    }
    int perform(const jovString &text, ActionOrigin origin = ActionOrigin::Program)
    {
        return ActionManager::PerformAction(text, nullptr, false, origin);
    }
    QString inFolder(const char *name) const { return folder.path() + "/" + name; }

    QTemporaryDir folder;
    actiontest::FakeHost host;
    ActionManager *manager = nullptr;
    ScriptedPrompt prompt;
    std::vector<jovString> issued;
    std::vector<ActionOrigin> origins;
};

// --- data holders, properties, settings and values ---

TEST_F(AppActionTest, SettersReadTheirIdsAndEditTheValue)
{
    struct Case {
        const char *action;
        const char *holderId;
        const char *expected;
    };
    const Case cases[] = {
        {"action=setdh*idvalue=AaScore:12:5", "AaScore", "12:5"},
        {"action=setdataholder*dataholder=AaPi*value=3.14159*sigfigs=3", "AaPi", "3.14"},
        {"action=setdataholdervalue*dh=AaPi1*value=3.14159*sigfigs=-1", "AaPi1", "3.1"},
        {"action=setdh*dh=AaPi0*value=3.14159*sigfigs=0", "AaPi0", "3"},
        {"action=setdh*dh=AaDashes*value=a-b-c*replacein=-", "AaDashes", "abc"},
        {"action=setdh*dataholder=AaFirst*dh=AaSecond*value=v", "AaFirst", "v"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(perform(c.action), 0) << c.action;
        EXPECT_EQ(holder(c.holderId), jovString(c.expected)) << c.action;
    }
    EXPECT_EQ(holder("AaSecond"), jovString());

    // Without a colon the idvalue names nothing.
    EXPECT_EQ(perform("action=setdh*idvalue=AaNoColon"), 0);
    EXPECT_FALSE(jovDataHolder::exists("AaNoColon", ""));

    // The group is used exactly as given.
    EXPECT_EQ(perform("action=setdh*dh=AaGrouped*group=aagroup*value=g"), 0);
    EXPECT_EQ(jovDataHolder::getDataHolderValue("AaGrouped", "aagroup"), jovString("g"));

    // Tags in the id and the value are replaced once more.
    jovDataHolder::setDataHolderValue("AaTarget", "AaIndirect", "");
    EXPECT_EQ(perform("action=setdh*idvalue=$$_::AaTarget_$$:x"), 0);
    EXPECT_EQ(holder("AaIndirect"), jovString("x"));

    // "setproperty" ignores "dh".
    EXPECT_EQ(perform("action=setproperty*dh=aa.ignored*property=aa.prop*value=7"), 0);
    EXPECT_EQ(jovTools::jovProperty::getPropertyValue("aa.prop"), jovString("7"));
    bool found = true;
    jovTools::jovProperty::getPropertyValue("aa.ignored", &found);
    EXPECT_FALSE(found);
}

TEST_F(AppActionTest, ApplicationSettingsOverrideProperties)
{
    EXPECT_EQ(perform("action=setapplicationsetting*idvalue=aa.setting:on"), 0);
    EXPECT_EQ(jovTools::ApplicationSettings::getValue("aa.setting"), jovString("on"));
    EXPECT_TRUE(QFileInfo::exists(jovTools::ApplicationSettings::getApplicationSettingsFilePath().toQString()));
    // A property with a setting of the same name keeps the setting's value.
    EXPECT_EQ(perform("action=setproperty*property=aa.setting*value=off"), 0);
    EXPECT_NE(jovTools::jovProperty::getPropertyValue("aa.setting"), jovString("off"));

    EXPECT_EQ(perform("action=clearapplicationsettings"), 0);
    EXPECT_EQ(jovTools::ApplicationSettings::getValue("aa.setting"), jovString());
    EXPECT_FALSE(QFileInfo::exists(jovTools::ApplicationSettings::getApplicationSettingsFilePath().toQString()));
    EXPECT_EQ(perform("action=setproperty*property=aa.setting*value=off"), 0);
    EXPECT_EQ(jovTools::jovProperty::getPropertyValue("aa.setting"), jovString("off"));
}

// The settings, properties and data holders the program reads to decide what
// it does are the deployment's: no action of a page sets one (in any group,
// letter case or with an extension), so the next start, which reads the
// properties and then the settings file, is as the deployment says. A lab's
// own keys and the values the program shares with pages stay theirs to set.
TEST_F(AppActionTest, PagesSetNoneOfTheKeysTheProgramReads)
{
    using jovTools::ApplicationSettings;
    namespace programkeys = jovTools::programkeys;
    const auto deployment = [] {
        new jovTools::jovProperty("dev.mode", "false");
        new jovTools::jovProperty("startup.lab", "duckweed_pond");
        new jovTools::jovProperty("page.colour", "green");
    };
    deployment();
    const jovString made = host.saveDir + "/true";
    const struct
    {
        jovString action;
        int pageResult;
    } cases[] = {
        {"action=setapplicationsetting*setting=dev.mode*value=true", 1},
        {"action=setapplicationsetting*idvalue=Dev.Mode.mac:true", 1},
        {"action=setapplicationsetting*setting=startup.lab*value=elsewhere", 1},
        {"action=setapplicationsetting*setting=default.user*value=false", 1},
        {"action=setproperty*property=dev.mode*value=true", 1},
        {jovString("action=setproperty*property=CalculatorProgram*value=") + made, 1},
        {"action=setproperty*idvalue=startup.lab:elsewhere", 1},
        {"action=setdh*dh=dev.mode*group=appsettings*value=true", 1},
        {"action=setdataholdervalue*dataholder=startup.lab*group=properties*value=elsewhere", 1},
        {jovString("action=setdh*dh=CalculatorProgram*group=properties*value=") + made, 1},
        // Actions that put their result in a holder the page names.
        {"action=regexp*string=true*regexp=(true)*capturedh=dev.mode", 0},
        {"action=dataholdermath*dataholder=startup.lab*add=1", 0},
        {"action=xmlvalue*xml=<a><b>true</b></a>*element=b*valuedh=CalculatorProgram", 0},
        // A lab's own keys and those open to pages.
        {"action=setapplicationsetting*setting=page.colour*value=red", 0},
        {"action=setdh*dh=audible.enabled*value=true", 0},
        {"action=setdh*dh=PROMPT_USER_RESPONSE*value=Later", 0},
    };
    testing::internal::CaptureStderr();
    for (const auto &c : cases)
        EXPECT_EQ(perform(c.action, ActionOrigin::Page), c.pageResult) << c.action.toCString();
    const std::string refusals = testing::internal::GetCapturedStderr();
    EXPECT_NE(refusals.find("Action refused (page): setapplicationsetting: a page may not set the settings, "
                            "properties and data holders the program reads: dev.mode"),
              std::string::npos)
        << refusals;
    EXPECT_NE(refusals.find("Page write refused: dev.mode"), std::string::npos) << refusals;
    for (const char *key : {"dev.mode", "startup.lab", "CalculatorProgram"})
        EXPECT_FALSE(jovDataHolder::exists(key, "")) << key;
    EXPECT_FALSE(programkeys::flag("dev.mode"));
    EXPECT_EQ(programkeys::text("startup.lab"), jovString("duckweed_pond"));
    EXPECT_EQ(programkeys::text("CalculatorProgram"), jovString("galculator"));
    EXPECT_EQ(holder("audible.enabled"), jovString("true"));
    EXPECT_EQ(holder("PROMPT_USER_RESPONSE"), jovString("Later"));

    // The next start: the deployment's properties, then the settings file.
    jovDataHolder::clearDataHolderGroup("appsettings");
    jovDataHolder::clearDataHolderGroup("properties");
    deployment();
    ASSERT_TRUE(ApplicationSettings::loadApplicationSettings());
    EXPECT_FALSE(programkeys::flag("dev.mode"));
    EXPECT_EQ(programkeys::text("startup.lab"), jovString("duckweed_pond"));
    EXPECT_EQ(programkeys::text("CalculatorProgram"), jovString("galculator"));
    EXPECT_EQ(ApplicationSettings::getValue("page.colour"), jovString("red"));

    // The lab's own actions set them as before.
    EXPECT_EQ(perform("action=setproperty*property=CalculatorProgram*value=gnome-calculator"), 0);
    EXPECT_EQ(programkeys::text("CalculatorProgram"), jovString("gnome-calculator"));
    ApplicationSettings::clear();
    jovDataHolder::clearDataHolderGroup("properties");
}

TEST_F(AppActionTest, DataHolderMathInFixedOrder)
{
    struct Case {
        const char *start; // null: no holder
        const char *arguments;
        const char *expected;
    };
    const Case cases[] = {
        {"10", "*add=5*multiply=2", "30.00"},
        {nullptr, "*add=1", "1.000"},
        {"10", "*divide=4*multiply=2", "5.000"}, // divide after multiply
        {"0", "*divide=0", "NaN"},
        {"3", "*exponent=0", "1.000"},
        {"2", "*exponent=3*sigfigs=2", "8.0"},
        {"abc", "*add=2", "2.000"},
    };
    int n = 0;
    for (const Case &c : cases) {
        const jovString id = jovString("AaMath") + jovString::stringFromInt(n++);
        if (c.start)
            jovDataHolder::setDataHolderValue(id, c.start, "");
        EXPECT_EQ(perform(jovString("action=dataholdermath*dataholder=") + id + c.arguments), 0);
        EXPECT_EQ(holder(id.toCString()), jovString(c.expected)) << c.arguments;
    }
    EXPECT_EQ(perform("action=dataholdermath*dataholder=AaMath0*add=1*resultdataholder=AaMathOut"), 0);
    EXPECT_EQ(holder("AaMathOut"), jovString("31.00"));
    EXPECT_EQ(holder("AaMath0"), jovString("30.00"));
}

TEST_F(AppActionTest, RegexpKeepsTheLastGroupAndClearsOnNoMatch)
{
    EXPECT_EQ(perform("action=regexp*string=abc123*regexp=([a-z]+)([0-9]+)*capturedh=AaCap"), 0);
    EXPECT_EQ(holder("AaCap"), jovString("123"));
    EXPECT_EQ(perform("action=regexp*string=abc123*regexp=[a-z]+*capturedataholder=AaCap"), 0);
    EXPECT_EQ(holder("AaCap"), jovString("abc"));
    EXPECT_EQ(perform("action=regexp*string=abc*regexp=[0-9]+*capturedh=AaCap"), 1);
    EXPECT_EQ(holder("AaCap"), jovString());
}

TEST_F(AppActionTest, XmlValueFollowsThePathBelowTheRoot)
{
    const jovString xml("<Root><Lab><Title>Pond life</Title></Lab></Root>");
    EXPECT_EQ(perform(jovString("action=xmlvalue*xml=") + xml + "*element=Lab:Title*valuedh=AaTitle"), 0);
    EXPECT_EQ(holder("AaTitle"), jovString("Pond life"));
    EXPECT_EQ(perform(jovString("action=xmlvalue*xml=") + xml + "*element=Root:Lab*valuedh=AaTitle"), 1);
    EXPECT_EQ(holder("AaTitle"), jovString());

    // A readable file wins over the text; an unreadable one falls back to it.
    writeFile(inFolder("lab.xml"), "<Root><Lab><Title>From file</Title></Lab></Root>");
    EXPECT_EQ(perform(jovString("action=xmlvalue*file=") + jovString(inFolder("lab.xml")) + "*xml=" + xml
                      + "*element=Lab:Title*valuedh=AaTitle"),
              0);
    EXPECT_EQ(holder("AaTitle"), jovString("From file"));
    EXPECT_EQ(perform(jovString("action=xmlvalue*file=") + jovString(inFolder("none.xml")) + "*xml=" + xml
                      + "*element=Lab:Title*valuedh=AaTitle"),
              0);
    EXPECT_EQ(holder("AaTitle"), jovString("Pond life"));
    EXPECT_EQ(perform("action=xmlvalue*xml=not xml*element=Lab*valuedh=AaTitle"), 1);
}

TEST_F(AppActionTest, SetSimValueByOwnerAndIndex)
{
    jovTools::jovValueOwner owner;
    auto *rate = new jovTools::jovFloatValue("rate", 1.0f);
    owner.addValue(rate, true);
    jovTools::jovValueOwner::sValueOwnerMap["AaOwner"] = &owner;

    EXPECT_EQ(perform("action=setsimvalue*valueOwner=AaOwner*value=2.5"), 0);
    float value = 0.0f;
    rate->getValue(&value, "float", 0);
    EXPECT_FLOAT_EQ(value, 2.5f);
    EXPECT_EQ(perform("action=setsimvalue*valueOwner=AaOwner*valueIndex=1*value=4"), 1);
    EXPECT_EQ(perform("action=setsimvalue*valueOwner=AaOwner*valueIndex=-1*value=4"), 1);
    EXPECT_EQ(perform("action=setsimvalue*valueOwner=AaNobody*value=4"), 1);
    rate->getValue(&value, "float", 0);
    EXPECT_FLOAT_EQ(value, 2.5f);
    jovTools::jovValueOwner::sValueOwnerMap.erase("AaOwner");
}

// --- loops and events ---

TEST_F(AppActionTest, LoopValuesOfListsAndRanges)
{
    struct Case {
        const char *arguments;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"*loopvals=a,b,c", {"a", "b", "c"}},
        {"*loopvals=a,b,", {"a", "b", ""}},
        {"*loopvals=a;;b*loopdelim=;;", {"a", "b"}},
        {"*loopmin=0*loopmax=1*loopincr=0.25", {"0", "0", "1", "1", "1"}},
        {"*loopmin=0*loopmax=1*loopincr=0.25*loopsigfigs=2", {"0.0", "0.25", "0.50", "0.75", "1.0"}},
        {"*loopmin=1*loopmax=3", {"1", "2", "3"}},
        {"*loopmin=3*loopmax=1", {}},
        {"*loopmin=a*loopmax=3", {}},
        // A step of zero or less ends at once instead of running for ever.
        {"*loopmin=0*loopmax=3*loopincr=0", {}},
        {"*loopmin=0*loopmax=3*loopincr=-1", {}},
    };
    const auto valuesOf = [](const char *arguments, double *tooMany = nullptr) {
        std::unique_ptr<Action> action(Action::actionFromUrl(jovString("action=loop") + arguments));
        std::vector<std::string> values;
        for (const jovString &value : vornik::appactions::loopValues(action.get(), tooMany))
            values.emplace_back(value.toCString());
        return values;
    };
    for (const Case &c : cases)
        EXPECT_EQ(valuesOf(c.arguments), c.expected) << c.arguments;

    // A loop ends on its last value, neither before it nor a step past it,
    // whatever the size and sign of its values and however its step rounds.
    const auto counted = [](int first, int last) {
        std::vector<std::string> values;
        for (int value = first; value <= last; ++value)
            values.push_back(std::to_string(value));
        return values;
    };
    const Case ends[] = {
        {"*loopmin=1*loopmax=1000", counted(1, 1000)},
        {"*loopmin=-3*loopmax=-1", {"-3", "-2", "-1"}},
        {"*loopmin=-1000*loopmax=-998", {"-1000", "-999", "-998"}},
        {"*loopmin=0*loopmax=1*loopincr=0.25*loopsigfigs=2", {"0.0", "0.25", "0.50", "0.75", "1.0"}},
        {"*loopmin=0*loopmax=0.3*loopincr=0.1*loopsigfigs=1", {"0", "0.1", "0.2", "0.3"}},
        {"*loopmin=0*loopmax=2*loopincr=0.1*loopsigfigs=2", {"0.0", "0.10", "0.20", "0.30", "0.40", "0.50", "0.60",
                                                            "0.70", "0.80", "0.90", "1.0", "1.1", "1.2", "1.3",
                                                            "1.4", "1.5", "1.6", "1.7", "1.8", "1.9", "2.0"}},
        {"*loopmin=100000*loopmax=100002", {"100000", "100001", "100002"}},
    };
    for (const Case &c : ends)
        EXPECT_EQ(valuesOf(c.arguments), c.expected) << c.arguments;

    // Each value from min to max is performed once and written as it is,
    // whatever its size; a loop asking more passes than a loop performs
    // gives none, and says how many it asked for.
    const auto from = [](long long first, long long last) {
        std::vector<std::string> values;
        for (long long value = first; value <= last; ++value)
            values.push_back(std::to_string(value));
        return values;
    };
    const long long most = vornik::appactions::kMaxLoopPasses;
    const std::string mostPasses = std::to_string(most);
    const std::string moreParts = "*loopvals=" + std::string(size_t(most), ',');
    const struct
    {
        std::string arguments;
        std::vector<std::string> expected;
        double asked; // when refused
    } large[] = {
        {"*loopmin=16777210*loopmax=16777220", from(16777210, 16777220), 0},
        {"*loopmin=100000000*loopmax=100000010", from(100000000, 100000010), 0},
        {"*loopmin=-100000010*loopmax=-100000000", from(-100000010, -100000000), 0},
        {"*loopmin=0*loopmax=1*loopincr=0.1*loopsigfigs=-1",
         {"0.0", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9", "1.0"}, 0},
        {"*loopmin=0*loopmax=1*loopincr=0.1", {"0", "0", "0", "0", "0", "1", "1", "1", "1", "1", "1"}, 0},
        {"*loopmin=1*loopmax=1.0000003*loopincr=1e-7*loopsigfigs=8", {"1.0000000", "1.0000001", "1.0000002",
                                                                    "1.0000003"}, 0},
        {"*loopmin=1*loopmax=" + mostPasses, from(1, most), 0},
        // past the limit: refused whole
        {"*loopmin=1*loopmax=2*loopincr=1e-7*loopsigfigs=8", {}, 10000001},
        {"*loopmin=0*loopmax=20000000", {}, 20000001},
        {"*loopmin=0*loopmax=" + mostPasses, {}, double(most + 1)},
        {"*loopmin=1e9*loopmax=2e9*loopincr=1e-9", {}, 1e18 + 1},
        {moreParts, {}, double(most + 1)},
    };
    for (const auto &c : large) {
        double asked = -1;
        const std::vector<std::string> values = valuesOf(c.arguments.c_str(), &asked);
        EXPECT_EQ(values.size(), c.expected.size()) << c.arguments.substr(0, 60);
        EXPECT_TRUE(values == c.expected) << c.arguments.substr(0, 60);
        EXPECT_DOUBLE_EQ(asked, c.asked) << c.arguments.substr(0, 60);
    }
}

// A loop asking more passes than a loop performs performs none, at once,
// and is told: on standard error (and in the action log), and for the lab's
// own loop in an alert, naming where it is written and the limit.
TEST_F(AppActionTest, ALoopAskingTooManyPassesIsRefusedAndTold)
{
    for (const ActionOrigin origin : {ActionOrigin::View, ActionOrigin::Page}) {
        prompt.alerts.clear();
        QElapsedTimer timer;
        timer.start();
        testing::internal::CaptureStderr();
        EXPECT_EQ(ActionManager::PerformAction("action=loop*loopmin=0*loopmax=20000000*loopaction=test", nullptr,
                                               false, origin, " in scene \"Intro\" of scenes.xml"),
                  1);
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_LT(timer.elapsed(), 1000);
        EXPECT_TRUE(issued.empty());
        const std::string line = std::string("Action refused (") + vornik::actionOriginName(origin)
                                 + "): loop: it asks for 20000001 passes; a loop performs at most 100000 passes in "
                                   "scene \"Intro\" of scenes.xml";
        EXPECT_EQ(told, line + "\n");
        if (origin == ActionOrigin::Page) {
            EXPECT_TRUE(prompt.alerts.empty());
        } else {
            ASSERT_EQ(prompt.alerts.size(), 1u);
            EXPECT_EQ(prompt.alerts[0], jovString(("Action Loops / " + line).c_str()));
        }
    }
}

TEST_F(AppActionTest, LoopIssuesOneActionPerValue)
{
    EXPECT_EQ(perform("action=loop*loopvals=a,b,c*loopaction=setdh*dh=AaLoopX*value=LOOP_VAL"), 0);
    EXPECT_EQ(holder("AaLoopX"), jovString("c"));
    // the lab's list reads as the lab's text: blanks after its commas go
    EXPECT_EQ(perform("action=loop*loopvals=a, b, c *loopaction=setdh*dh=AaLoopX*value=LOOP_VAL"), 0);
    EXPECT_EQ(holder("AaLoopX"), jovString("c"));

    // The loop's own control arguments stay behind; the others travel with each action.
    EXPECT_EQ(perform("action=loop*loopmin=1*loopmax=2*loopaction=test*n=V*loopvalmacro=V*loopsigfigs=0*loopdelim=;"),
              0);
    ASSERT_EQ(issued.size(), 2u);
    EXPECT_EQ(issued[0], jovString("action=test*loopdelim=;*loopsigfigs=0*loopvalmacro=1*n=1"));
    EXPECT_EQ(issued[1], jovString("action=test*loopdelim=;*loopsigfigs=0*loopvalmacro=2*n=2"));
}

// Every pass of a loop gives a page's text as written, whatever the values:
// a value, empty or not, never joins the pieces of a page's text around it
// (nor the lab's words around a page's value) into a tag that runs.
TEST_F(AppActionTest, LoopPassesGiveAPagesTextAsWritten)
{
    const vornik::Command::Handler setdh = vornik::Commands::find("setdh")->handler;
    std::vector<jovString> set;
    manager->getPerformerForName("setdh")->registerHandler("setdh", [&](Action *action) {
        const int result = setdh(action);
        set.push_back(jovDataHolder::getDataHolder("AaLoopOut", "", false)->getData());
        return result;
    });
    jovDataHolder::setDataHolderValue("AaLabSecret", "the lab's secret", "");
    const auto pages = [](const char *text) {
        const jovTools::pageaccess::PageScope page;
        jovDataHolder::setDataHolderValue("AaLoopPage", text, "");
    };
    const jovString zeroWidthSpace("\xe2\x80\x8b");
    struct Case
    {
        const char *pagesText; // the page's text in the holder AaLoopPage
        const char *loop;
        std::vector<jovString> asWritten; // each pass's value, as written
    };
    const Case cases[] = {
        {"$$LOOP_VAL_AaLabSecret_$$", "loopvals=y,*loopaction=setdh*dh=AaLoopOut*value=$$_AaLoopPage_$$",
         {"$$y_AaLabSecret_$$", "$$_AaLabSecret_$$"}},
        {"$$LOOP_VALAaLabSecret_$$", "loopvals=_*loopaction=setdh*dh=AaLoopOut*value=$$_AaLoopPage_$$",
         {"$$_AaLabSecret_$$"}},
        {"$LOOP_VAL$_AaLabSecret_$$", "loopvals=$,*loopaction=setdh*dh=AaLoopOut*value=$$_AaLoopPage_$$",
         {"$$$_AaLabSecret_$$", "$$_AaLabSecret_$$"}},
        {"$$LOOP_VALLOOP_VAL_AaLabSecret_$$", "loopvals=,$*loopaction=setdh*dh=AaLoopOut*value=$$_AaLoopPage_$$",
         {"$$_AaLabSecret_$$", "$$$$_AaLabSecret_$$"}},
        // the page's values beside the lab's words
        {"_AaLabSecret_$$,$_AaLabSecret_$$",
         "loopvals=$$_AaLoopPage_$$*loopaction=setdh*dh=AaLoopOut*value=$$LOOP_VAL",
         {"$$_AaLabSecret_$$", "$$$_AaLabSecret_$$"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.pagesText) + " / " + c.loop);
        pages(c.pagesText);
        set.clear();
        EXPECT_EQ(perform(jovString("action=loop*") + c.loop), 0);
        ASSERT_EQ(set.size(), c.asWritten.size());
        for (size_t pass = 0; pass < set.size(); ++pass) {
            jovString shown = set[pass];
            shown.Replace(zeroWidthSpace, jovString());
            EXPECT_EQ(shown, c.asWritten[pass]) << pass;
            EXPECT_FALSE(set[pass].Contains("$$_")) << pass << ": " << set[pass].toCString();
        }
        // Nothing ran: the lab's holders read as they were.
        EXPECT_EQ(holder("AaLoopOut"), set.back());
    }
}

// A loop over the lab's own large value holds it once for all its passes,
// as it holds a page's: a queued loop of 100 passes over a 4 MiB value runs
// whole, each pass with the value as the lab's text reads (its ends trimmed,
// the loop's value in place), and the value stays the lab's. A short value
// reads the same way.
TEST_F(AppActionTest, AQueuedLoopOverTheLabsLargeValueRunsWhole)
{
    const vornik::Command::Handler setdh = vornik::Commands::find("setdh")->handler;
    std::vector<QByteArray> set;
    std::vector<bool> setByPage;
    manager->getPerformerForName("setdh")->registerHandler("setdh", [&](Action *action) {
        const int result = setdh(action);
        jovDataHolder *out = jovDataHolder::getDataHolder("AaLabLoopSet", "", false);
        set.push_back(out->getData().toByteArray());
        setByPage.push_back(out->writtenByPage());
        return result;
    });
    const auto inert = [](const QByteArray &text) {
        return jovDataHolder::inertText(jovString(text)).toByteArray();
    };
    for (const bool big : {true, false}) {
        const QByteArray body = QByteArray(big ? 4 * 1024 * 1024 - 256 : 16, 'L') + " a*b=c_CHAR x $$";
        jovDataHolder::setDataHolderValue("AaLabLoopValue", jovString(body + "  "), "");
        jovDataHolder::setDataHolderValue("AaLabLoopBody", jovString(body), "");
        const struct
        {
            const char *value;
            std::function<QByteArray(const QByteArray &)> expected;
        } forms[] = {
            {"$$_AaLabLoopValue_$$", [&](const QByteArray &) { return body; }},
            {"LOOP_VAL-$$_AaLabLoopValue_$$-LOOP_VAL",
             [&](const QByteArray &pass) { return pass + "-" + body + "  -" + pass; }},
            // the lab's words about the value form no tag across a join
            {"LOOP_VAL_$$_AaLabLoopBody_$$_", [&](const QByteArray &pass) { return inert(pass + "_" + body + "_"); }},
        };
        for (const auto &form : forms) {
            SCOPED_TRACE(std::string(form.value) + (big ? ", 4 MiB" : ", short"));
            set.clear();
            setByPage.clear();
            const long long heldBefore = jovTools::waitingwork::held();
            testing::internal::CaptureStderr();
            perform(jovString("action=loop*loopmin=1*loopmax=100*loopaction=setdh*dh=AaLabLoopSet*queue=true*value=")
                    + form.value);
            ActionManager::FlushAllQueues();
            const std::string told = testing::internal::GetCapturedStderr();
            ASSERT_EQ(set.size(), 100u) << told.substr(0, 400);
            for (size_t pass = 0; pass < set.size(); ++pass) {
                const QByteArray expected = form.expected(QByteArray::number(int(pass) + 1));
                ASSERT_TRUE(set[pass] == expected)
                    << pass << ": " << set[pass].size() << " " << set[pass].right(48).toStdString();
                ASSERT_FALSE(setByPage[pass]) << pass;
            }
            EXPECT_EQ(jovTools::waitingwork::held(), heldBefore);
        }
    }

    // The lab's value of 5 KiB gives each pass what the same value of 14
    // bytes gives, plain and queued: the reader takes blanks and carriage
    // returns off its ends, and keeps tabs and line breaks and what lies
    // within them; so it does where the ends are the loop's values.
    jovDataHolder::setDataHolderValue("AaLabLoopEdgeValues", "\t \r, \n\r", "");
    const struct
    {
        const char *front;
        const char *back;
        const char *loop; // the loop's values and the value, the edges in AaLabLoopEdge
        std::vector<std::pair<const char *, const char *>> kept; // the front and back each pass reads
    } edges[] = {
        {"\t", "\t", "loopvals=1,2*value=$$_AaLabLoopEdge_$$", {{"\t", "\t"}, {"\t", "\t"}}},
        {"\n", "\n", "loopvals=1,2*value=$$_AaLabLoopEdge_$$", {{"\n", "\n"}, {"\n", "\n"}}},
        {"\r", " ", "loopvals=1,2*value=$$_AaLabLoopEdge_$$", {{"", ""}, {"", ""}}},
        {" \t\r\n ", " \n\r\t ", "loopvals=1,2*value=$$_AaLabLoopEdge_$$",
         {{"\t\r\n ", " \n\r\t"}, {"\t\r\n ", " \n\r\t"}}},
        {"\r \n", "\t \r", "loopvals=1,2*value=LOOP_VAL$$_AaLabLoopEdge_$$LOOP_VAL",
         {{"1\r \n", "\t \r1"}, {"2\r \n", "\t \r2"}}},
        {"", "", "loopvals=$$_AaLabLoopEdgeValues_$$*value=LOOP_VAL$$_AaLabLoopEdge_$$LOOP_VAL",
         {{"\t \r", "\t"}, {"\n\r", " \n"}}},
    };
    for (const auto &edge : edges) {
        for (const bool queued : {false, true}) {
            std::vector<QByteArray> read[2];
            for (const int size : {14, 5 * 1024}) {
                SCOPED_TRACE(std::string(edge.loop) + ", " + std::to_string(size) + " bytes"
                             + (queued ? ", queued" : ""));
                const int front = int(strlen(edge.front));
                const int back = int(strlen(edge.back));
                const QByteArray core = "a" + QByteArray(size - front - back - 2, 'L') + "b";
                const QByteArray value = edge.front + core + edge.back;
                ASSERT_EQ(value.size(), size);
                jovDataHolder::setDataHolderValue("AaLabLoopEdge", jovString(value), "");
                set.clear();
                perform(jovString("action=loop*loopaction=setdh*dh=AaLabLoopSet*") + edge.loop
                        + (queued ? "*queue=true" : ""));
                ActionManager::FlushAllQueues();
                ASSERT_EQ(set.size(), edge.kept.size());
                for (size_t pass = 0; pass < set.size(); ++pass) {
                    const QByteArray &got = set[pass];
                    const int at = got.indexOf(core);
                    ASSERT_GE(at, 0) << pass;
                    // what the 5 KiB value reads as, with its core as the short one's
                    read[size == 14 ? 0 : 1].push_back(got.left(at) + "|" + got.mid(at + core.size()));
                    EXPECT_TRUE(got.left(at) == edge.kept[pass].first) << pass;
                    EXPECT_TRUE(got.mid(at + core.size()) == edge.kept[pass].second) << pass;
                }
            }
            EXPECT_TRUE(read[0] == read[1]) << edge.loop << (queued ? ", queued" : "");
        }
    }
}

TEST_F(AppActionTest, LoopValuesNeverBecomeExtraArguments)
{
    // A data-holder value (or list part) holding "*" stays one argument value.
    jovDataHolder::setDataHolderValue("AaEvil", "x*action=setdh*dh=AaHijacked*value=1", "");
    EXPECT_EQ(perform("action=loop*loopvals=1*loopaction=test*note=$$_::AaEvil_$$"), 0);
    EXPECT_EQ(perform("action=loop*loopvals=yASTERISK_CHARdh=AaHijacked?&*loopaction=test*note=LOOP_VAL"), 0);
    ASSERT_EQ(issued.size(), 2u);
    EXPECT_FALSE(jovDataHolder::exists("AaHijacked", ""));
    std::unique_ptr<Action> first(Action::actionFromUrl(issued[0]));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getArgumentValue("note", true), jovString("x*action=setdh*dh=AaHijacked*value=1"));
    EXPECT_EQ(first->getArguments().size(), 2u);
    std::unique_ptr<Action> second(Action::actionFromUrl(issued[1]));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getArgumentValue("note", true), jovString("y*dh=AaHijacked?&"));
    EXPECT_FALSE(second->hasArgument("dh"));

    // Nor does a value that would switch on the decoding of the URL form.
    issued.clear();
    jovDataHolder::setDataHolderValue("AaEvil", "x__AMP__dh=AaHijacked%2Avalue=1__AMP__replacechars=true", "");
    EXPECT_EQ(perform("action=loop*loopvals=1*loopaction=test*note=$$_::AaEvil_$$"), 0);
    ASSERT_EQ(issued.size(), 1u);
    std::unique_ptr<Action> third(Action::actionFromUrl(issued[0]));
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->getArgumentValue("note", true), jovString("x__AMP__dh=AaHijacked%2Avalue=1__AMP__replacechars=true"));
    EXPECT_FALSE(third->hasArgument("dh"));

    // The issued actions keep the loop's origin.
    issued.clear();
    origins.clear();
    EXPECT_EQ(perform("action=loop*loopvals=1*loopaction=test", ActionOrigin::Page), 0);
    ASSERT_EQ(origins.size(), 1u);
    EXPECT_EQ(origins[0], ActionOrigin::Page);
}

TEST_F(AppActionTest, BroadcastMessageArgumentsReplaceInlineOnes)
{
    EventCatcher catcher;
    EXPECT_EQ(perform("action=broadcastmessage*eventid=AppActionProbe::Text=a::Other=o*Text=b"), 0);
    ASSERT_EQ(catcher.events.size(), 1u);
    const ListenerEvent &event = catcher.events[0];
    EXPECT_EQ(event.getArgumentValueForKey("Text"), jovString("b"));
    EXPECT_EQ(event.getArgumentValueForKey("other"), jovString("o"));
    EXPECT_EQ(event.getArgumentValueForKey("action"), jovString("broadcastmessage"));
}

TEST_F(AppActionTest, ComboLifespanIsAWholeNumber)
{
    const std::pair<const char *, int> cases[] = {{"3", 3}, {"2.7", 2}, {"-1.5", -1}, {"abc", 0}, {"0", 0}};
    for (const auto &c : cases) {
        jovTools::jovComboAction::sComboLifespan = 99;
        EXPECT_EQ(perform(jovString("action=setcombolifespan*lifespan=") + c.first), 0);
        EXPECT_EQ(jovTools::jovComboAction::sComboLifespan, c.second) << c.first;
    }
    EXPECT_EQ(perform("action=setcombolifespan"), 0);
    EXPECT_EQ(jovTools::jovComboAction::sComboLifespan, 0);
    jovTools::jovComboAction::sComboLifespan = 2;
}

TEST_F(AppActionTest, PerformerNamesWithoutOperation)
{
    std::unique_ptr<Action> test(Action::actionFromUrl("action=test"));
    ASSERT_NE(vornik::Commands::find("test"), nullptr);
    EXPECT_EQ(vornik::Commands::find("test")->handler(test.get()), 1);
    EXPECT_EQ(perform("action=debugprint*anything=1"), 0);
    EXPECT_EQ(perform("action=editwithcodeblocks"), 0);
}

// --- data packets and output logs ---

TEST_F(AppActionTest, SendDataFromTextFiles)
{
    KeepingReceiver receiver;
    receiver.registerDataPacketReceiver("AaReceiver");
    auto send = [this](const QByteArray &bytes, const char *more) {
        writeFile(inFolder("data.txt"), bytes);
        return perform(jovString("action=senddata*to=AaReceiver*fromfile=") + jovString(inFolder("data.txt")) + more);
    };
    auto floats = [&receiver](const char *key) { return receiver.last.getFloatVector(key, true); };

    EXPECT_EQ(send("tags:time,count\n0,5\n1,7", "*clearprevious=true"), 0);
    EXPECT_EQ(floats("time"), (std::vector<float>{0, 1}));
    EXPECT_EQ(floats("count"), (std::vector<float>{5, 7}));
    EXPECT_TRUE(receiver.cleared);

    EXPECT_EQ(send("0,5\n1,7", ""), 0);
    EXPECT_EQ(floats("x"), (std::vector<float>{0, 1}));
    EXPECT_EQ(floats("y"), (std::vector<float>{5, 7}));
    EXPECT_EQ(send("0,5\n1,7", "*ignorefirstrow=true"), 0);
    EXPECT_EQ(floats("x"), (std::vector<float>{1}));

    // A trailing line feed adds a 0 under the first tag only; CR LF line ends read as line feeds.
    EXPECT_EQ(send("0,5\n1,7\n", ""), 0);
    EXPECT_EQ(floats("x"), (std::vector<float>{0, 1, 0}));
    EXPECT_EQ(floats("y"), (std::vector<float>{5, 7}));
    EXPECT_EQ(send("0,5\r\n1,7", ""), 0);
    EXPECT_EQ(floats("x"), (std::vector<float>{0, 1}));

    EXPECT_EQ(send("tags:a\tb\n1\t2", "*delimiter=TAB"), 0);
    EXPECT_EQ(floats("a"), (std::vector<float>{1}));
    EXPECT_EQ(floats("b"), (std::vector<float>{2}));
    EXPECT_EQ(send("1;2", "*filedelimiter=;x*filedatatags=a;b"), 0);
    EXPECT_EQ(floats("b"), (std::vector<float>{2}));
    EXPECT_EQ(send("time,count\n1,2", ""), 0);
    EXPECT_EQ(floats("x"), (std::vector<float>{0, 1}));

    const int before = receiver.received;
    EXPECT_EQ(send("", ""), 1);
    EXPECT_EQ(prompt.alerts.back(), jovString("senddata: No data found in file: ") + jovString(inFolder("data.txt")));
    EXPECT_EQ(perform(jovString("action=senddata*to=AaReceiver*file=") + jovString(inFolder("missing.txt"))), 0);
    EXPECT_EQ(prompt.alerts.back(), jovString("senddata: Unable to locate file: ") + jovString(inFolder("missing.txt")));
    EXPECT_EQ(receiver.received, before);

    EXPECT_EQ(perform("action=senddata*to=AaNobody*data=x(float)1"), 1);
    EXPECT_EQ(perform("action=senddata*to=AaReceiver"), 0);
    EXPECT_EQ(receiver.received, before);
    jovDataHolder::setDataHolderValue("AaSource", "4", "");
    EXPECT_EQ(perform("action=senddata*to=AaReceiver*from=AaSource"), 0);
    EXPECT_EQ(receiver.received, before + 1);
}

TEST_F(AppActionTest, OutputLogsByFormatterId)
{
    auto *formatter = new QuietFormatter();
    formatter->setFormatterId("AaLog");
    formatter->registerFormatter();

    EXPECT_EQ(perform("action=enableoutputlog*id=AaLog*enabled=no"), 0);
    EXPECT_TRUE(formatter->isEnabled());
    EXPECT_EQ(perform("action=enableoutputlog*id=AaLog*enabled=False"), 0);
    EXPECT_FALSE(formatter->isEnabled());
    EXPECT_EQ(perform("action=enableoutputlog*id=AaLog"), 0);
    EXPECT_TRUE(formatter->isEnabled());

    EXPECT_EQ(perform("action=addlogmessage*id=AaLog*message=hello"), 0);
    EXPECT_EQ(perform("action=addlogmessage*id=AaLog*message="), 1);
    ASSERT_EQ(formatter->getDataPacketRows(), 1);
    EXPECT_EQ(formatter->getRows()[0]->at(0)->getStringData(jovTools::jovDataPacket::kDefaultKey), jovString("hello"));

    EXPECT_EQ(perform("action=clearoutputlog*id=AaLog"), 0);
    EXPECT_EQ(formatter->getDataPacketRows(), 0);

    for (const char *name : {"enableoutputlog", "writeoutputlog", "clearoutputlog", "addlogmessage"})
        EXPECT_EQ(perform(jovString("action=") + name + "*id=AaNone*message=m"), 1) << name;
    EXPECT_EQ(perform("action=deleteoutputlog*id=AaLog"), 0);
    EXPECT_EQ(jovTools::jovDataFormatter::getDataFormatter("AaLog"), nullptr);
    EXPECT_EQ(perform("action=deleteoutputlog*id=AaLog"), 0);
}

// --- files, modules and processes ---

TEST_F(AppActionTest, FileExistsFillsBothHolders)
{
    const jovString dir(folder.path());
    EXPECT_EQ(perform(jovString("action=fileexists*file=") + dir + "*resultdh=AaExists"), 0);
    EXPECT_EQ(holder("AaExists"), jovString("true"));
    EXPECT_EQ(holder("AaExists-IsDir"), jovString("true"));
    EXPECT_EQ(perform(jovString("action=fileexists*file=") + dir + "/nothing*resultdh=AaExists"), 0);
    EXPECT_EQ(holder("AaExists"), jovString("false"));
    EXPECT_EQ(holder("AaExists-IsDir"), jovString("false"));
    EXPECT_EQ(perform(jovString("action=fileexists*file=") + dir), 0);
    EXPECT_EQ(holder("-IsDir"), jovString("true"));
}

// A page learns of a file or folder only where pages read: the running lab's
// module folders, the shared labs folder and the save folder, none of the
// program's secret files there. Anything else is absent to it, also behind a
// link in the save folder, also one switched to lead out between the
// judgement of the name and the look (`flip`: the link "flip" in the save
// folder then leads to home/.ssh in place of the notes folder); the program's
// own actions see every file.
TEST_F(AppActionTest, APageFindsOnlyFilesWherePagesRead)
{
    host.baseDir = jovString(inFolder("base"));
    host.runningModules = {host.baseDir + "/labs/pond"};
    jovTools::pageaccess::addSecretFiles("test sign-ins", [this] { return host.saveDir; }, "*.cred*");
    writeFile(inFolder("base/labs/pond/data.txt"), "pond");
    writeFile(inFolder("base/labs/common/shared.txt"), "common");
    writeFile(inFolder("base/labs/marsh/data.txt"), "not running");
    writeFile(host.saveDir.toQString() + "/notes/note.txt", "mine");
    writeFile(host.saveDir.toQString() + "/me.cred", "s3cret");
    writeFile(inFolder("home/.ssh/id_rsa"), "PRIVATE KEY");
    writeFile(inFolder("home/.ssh/note.txt"), "not mine");
    ASSERT_TRUE(QFile::link(inFolder("home/.ssh"), host.saveDir.toQString() + "/ssh-link"));
    const QString flip = host.saveDir.toQString() + "/flip";
    auto pointFlip = [flip](const QString &to) { return QFile::remove(flip) && QFile::link(to, flip); };
    ASSERT_TRUE(QFile::link(host.saveDir.toQString() + "/notes", flip));
    bool flipping = false;
    jovTools::pagefiles::setBeforeOpen([&](const QString &) {
        if (flipping)
            pointFlip(inFolder("home/.ssh"));
    });
    const struct {
        QString file;
        const char *page;
        bool flip;
    } cases[] = {
        {inFolder("base/labs/pond/data.txt"), "true", false},
        {inFolder("base/labs/common/shared.txt"), "true", false},
        {host.saveDir.toQString() + "/notes/note.txt", "true", false},
        {host.saveDir.toQString() + "/notes", "true", false},
        {host.saveDir.toQString() + "/me.cred", "false", false},
        {inFolder("base/labs/marsh/data.txt"), "false", false},
        {inFolder("home/.ssh/id_rsa"), "false", false},
        {inFolder("home/.ssh"), "false", false},
        {host.saveDir.toQString() + "/ssh-link/id_rsa", "false", false},
        {host.saveDir.toQString() + "/../home/.ssh", "false", false},
        {flip + "/note.txt", "true", false},
        {flip, "true", false},
        {flip + "/note.txt", "false", true},
        {flip, "false", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file.toStdString() + (c.flip ? " flipped" : ""));
        const jovString action = jovString("action=fileexists*resultdh=AaFound*file=") + jovString(c.file);
        flipping = c.flip;
        EXPECT_EQ(perform(action, ActionOrigin::Page), 0);
        flipping = false;
        EXPECT_EQ(holder("AaFound"), jovString(c.page));
        const bool folder = holder("AaFound") == jovString("true") && QFileInfo(c.file).isDir();
        EXPECT_EQ(holder("AaFound-IsDir"), jovString(folder ? "true" : "false"));
        EXPECT_EQ(perform(action), 0);
        EXPECT_EQ(holder("AaFound"), jovString("true"));
        ASSERT_TRUE(pointFlip(host.saveDir.toQString() + "/notes"));
    }
    jovTools::pagefiles::setBeforeOpen(nullptr);
    jovTools::pageaccess::removeSecretFiles("test sign-ins");
}

TEST_F(AppActionTest, DeleteAndCreateFolders)
{
    const QString victim = inFolder("victim/inner/file.txt");
    writeFile(victim, "x");
    const jovString victimDir(inFolder("victim"));

    prompt.answerYes = false;
    EXPECT_EQ(perform(jovString("action=deletefile*prompt=true*file=") + victimDir), 1);
    EXPECT_TRUE(QFileInfo::exists(victim));
    prompt.answerYes = true;
    EXPECT_EQ(perform(jovString("action=deletefile*prompt=true*feedback=true*file=") + victimDir), 0);
    EXPECT_FALSE(QFileInfo::exists(inFolder("victim")));
    EXPECT_EQ(prompt.alerts.back(), victimDir + " deleted");
    EXPECT_EQ(perform(jovString("action=deletefile*feedback=true*file=") + victimDir), 0);
    EXPECT_EQ(prompt.alerts.back(), victimDir + " does not exist.");

    const QString kept = inFolder("made/keep.txt");
    writeFile(kept, "k");
    prompt.answerYes = false;
    EXPECT_EQ(perform(jovString("action=createdir*deleteexisting=prompt*dir=") + jovString(inFolder("made"))), 0);
    EXPECT_TRUE(QFileInfo::exists(kept));
    EXPECT_EQ(perform(jovString("action=createdir*deleteexisting=true*dir=") + jovString(inFolder("made"))), 0);
    EXPECT_FALSE(QFileInfo::exists(kept));
    EXPECT_TRUE(QFileInfo(inFolder("made")).isDir());
    EXPECT_EQ(perform(jovString("action=createdir*dir=") + jovString(inFolder("a/b/c"))), 0);
    EXPECT_TRUE(QFileInfo(inFolder("a/b/c")).isDir());
}

TEST_F(AppActionTest, CreateDirFailsWhenNoFolderIsThereAfterwards)
{
    writeFile(inFolder("plain"), "p");
    QDir().mkpath(inFolder("locked/there"));
    // Root makes folders anywhere: then the action runs in a child without root.
    ASSERT_EQ(::chmod(folder.path().toLocal8Bit().constData(), 0755), 0);
    ASSERT_EQ(::chmod(inFolder("locked").toLocal8Bit().constData(), 0555), 0);
    const std::shared_ptr<void> unlock(nullptr, [this](void *) {
        ::chmod(inFolder("locked").toLocal8Bit().constData(), 0755);
    });
    const auto performWithoutRoot = [this](const jovString &text) {
        if (::geteuid() != 0)
            return perform(text);
        const pid_t child = ::fork();
        if (child == 0) {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(3);
            ::_exit(perform(text));
        }
        int status = 0;
        if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
            return -1;
        return WEXITSTATUS(status);
    };
    const struct {
        QString dir;
        int result;
    } cases[] = {
        {inFolder("plain/sub"), 1},
        {inFolder("plain"), 1},
        {inFolder("locked/made"), 1},
        // There already: made, as ever.
        {inFolder("locked/there"), 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.dir.toStdString());
        const int result = performWithoutRoot(jovString("action=createdir*dir=") + jovString(c.dir));
        if (result == 3)
            GTEST_SKIP() << "cannot give up root here";
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(QFileInfo(c.dir).isDir(), c.result == 0);
    }
    EXPECT_EQ(readFile(inFolder("plain")), QByteArray("p"));
}

TEST_F(AppActionTest, TextFileWritesAppendsAndReads)
{
    const jovString path(inFolder("notes/log.txt"));
    EXPECT_EQ(perform(jovString("action=textfile*path=") + path + "*writetext=one*appendtext=NEWLINE_CHARtwo*readdh=AaText"), 0);
    EXPECT_EQ(readFile(path.toQString()), QByteArray("one\ntwo"));
    EXPECT_EQ(holder("AaText"), jovString("one\ntwo"));
    EXPECT_EQ(perform(jovString("action=textfile*path=") + path + "*appendText=!"), 0);
    EXPECT_EQ(perform(jovString("action=textfile*path=") + path + "*readdataholder=AaText"), 0);
    EXPECT_EQ(holder("AaText"), jovString("one\ntwo!"));

    // Without a path the user is asked, starting at the save folder.
    prompt.chosenFile = jovString();
    EXPECT_EQ(perform("action=textfile*path=default:notes.txt*writetext=x"), 1);
    EXPECT_EQ(perform("action=textfile*readdh=AaText"), 1);
    ASSERT_EQ(prompt.fileAsks.size(), 2u);
    EXPECT_EQ(prompt.fileAsks[0], jovString("save:") + host.saveDir + "/notes.txt");
    EXPECT_EQ(prompt.fileAsks[1], jovString("open:") + host.saveDir);
    prompt.chosenFile = path;
    EXPECT_EQ(perform("action=textfile*path=default:/elsewhere/x.txt*readdh=AaChosen"), 0);
    EXPECT_EQ(prompt.fileAsks[2], jovString("open:/elsewhere/x.txt"));
    EXPECT_EQ(holder("AaChosen"), jovString("one\ntwo!"));
}

TEST_F(AppActionTest, XsltBindsItsVariablesAndRunsTheFollowingCombo)
{
    std::unique_ptr<jovTools::jovXMLElement> lab(jovTools::jovXMLElement::createFromString(
        "<Lab><ComboAction><Id>AaAfterXslt</Id><Action>action=test*n=after</Action></ComboAction></Lab>", false, true));
    ASSERT_NE(lab, nullptr);
    jovTools::jovComboAction::loadComboActions(lab.get());
    // Attribute values in single quotes: double quotes are the action text's own.
    const jovString stylesheet(
        "<xsl:stylesheet version='2.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
        "<xsl:output omit-xml-declaration='yes'/><xsl:template match='/'><r><xsl:value-of select='$a + $b'/>"
        "<xsl:value-of select='/x'/></r></xsl:template></xsl:stylesheet>");
    EXPECT_EQ(perform(jovString("action=xslt*source=<x>!</x>*transform=") + stylesheet
                      + "*bindvars=a=1#b=5#b=2*outputdataholder=AaXsltOut*postcombo=AaAfterXslt"),
              0);
    EXPECT_EQ(holder("AaXsltOut").RemoveWhiteSpace(), jovString("<r>3!</r>"));
    EXPECT_EQ(issued, (std::vector<jovString>{"action=test*n=after"}));
    jovTools::jovComboAction::deleteComboActions(0);
}

TEST_F(AppActionTest, ZipThenUnzip)
{
    writeFile(inFolder("tree/a.txt"), "a");
    writeFile(inFolder("tree/sub/b.txt"), "b");
    const jovString archive(inFolder("tree.zip"));
    EXPECT_EQ(perform(jovString("action=zip*archive=") + archive + "*target=" + jovString(inFolder("tree"))), 0);
    EXPECT_TRUE(QFileInfo::exists(archive.toQString()));
    EXPECT_EQ(perform(jovString("action=zip*archive=") + archive + "*extractdir=" + jovString(inFolder("out"))), 0);
    EXPECT_EQ(readFile(inFolder("out/sub/b.txt")), QByteArray("b"));
    // Nothing to do, or a calculator that does not exist: still carried out.
    EXPECT_EQ(perform("action=zip"), 0);
    EXPECT_EQ(perform("action=docalc*id=AaNoCalculator"), 0);
    EXPECT_EQ(perform("action=blockmainthread*seconds=0.0005"), 0);
}

TEST_F(AppActionTest, RunProcessLeavesItsLog)
{
    EXPECT_EQ(perform("action=runprocess*cmd=/nonexistent/program --flag*outputdh=AaProcess"), 1);
    const jovString failed = holder("AaProcess");
    EXPECT_TRUE(failed.StartsWith("process call: \n/nonexistent/program --flag\n\n")) << failed.toCString();
    EXPECT_TRUE(failed.EndsWith("\t...ERROR: Unable to start process.\n ")) << failed.toCString();
    EXPECT_TRUE(failed.Contains("Process error: failed to start\n"));

    EXPECT_EQ(perform("action=runprocess*cmd=echo \"two words\"*outputdh=AaProcess"), 0);
    const jovString done = holder("AaProcess");
    EXPECT_TRUE(done.Contains("Process started\n"));
    EXPECT_TRUE(done.Contains("Process finished with exit code: 0 and exit status: normal\nProcess output:\ntwo words\n"))
        << done.toCString();
    EXPECT_TRUE(done.EndsWith("\t...finished\n"));
}

TEST_F(AppActionTest, DeleteModuleTakesOnlyPlainNamesAndAnAnswer)
{
    // The modules' folder is the program's: "labs" in the save folder, never
    // one a data holder names.
    writeFile(host.saveDir.toQString() + "/labs/pond/lab.xml", "<Lab/>");
    writeFile(inFolder("outside/keep.txt"), "k");
    writeFile(inFolder("elsewhere/labs/pond/lab.xml"), "<Lab/>");
    jovDataHolder::setDataHolderValue("DownloadDir", jovString(inFolder("elsewhere")), "");
    for (const char *name : {"../../outside", "pond/..", "a/b", "a\\b", ".."})
        EXPECT_EQ(perform(jovString("action=deletemodule*module=") + name), 1) << name;
    EXPECT_TRUE(QFileInfo::exists(inFolder("outside/keep.txt")));

    // An answer left from an earlier question never counts as this one's.
    jovDataHolder::setDataHolderValue("PROMPT_USER_RESPONSE", "Delete", "");
    EXPECT_EQ(perform("action=deletemodule*module=pond"), 0);
    EXPECT_TRUE(QFileInfo::exists(host.saveDir.toQString() + "/labs/pond/lab.xml"));

    // Without a save folder there is no folder of downloaded modules, though
    // a data holder names one.
    host.saveDir = jovString();
    EXPECT_EQ(perform("action=deletemodule*module=pond"), 1);
    EXPECT_TRUE(QFileInfo::exists(inFolder("elsewhere/labs/pond/lab.xml")));
}

// The program's secret files as its owners name them, here in the test's
// folders: a settings file, saved sign-ins and course logs in the save folder.
class TestSecretFiles
{
public:
    TestSecretFiles(const jovString &settingsFolder, const jovString &saveFolder)
    {
        jovTools::pageaccess::addSecretFiles("test settings", [settingsFolder] { return settingsFolder; },
                                             "folivant.settings*");
        jovTools::pageaccess::addSecretFiles("test sign-ins", [saveFolder] { return saveFolder; }, "*.cred*");
        jovTools::pageaccess::addSecretFiles("test course logs", [saveFolder] { return saveFolder; }, "course/**");
    }
    ~TestSecretFiles()
    {
        for (const char *name : {"test settings", "test sign-ins", "test course logs"})
            jovTools::pageaccess::removeSecretFiles(name);
    }
};

TEST_F(AppActionTest, PagesMayNotStartProcessesOrChangeFilesElsewhere)
{
    const jovString outside(inFolder("outside"));
    const jovString inside = host.saveDir + "/page";
    writeFile(outside.toQString() + "/keep.txt", "k");
    QDir().mkpath(inside.toQString());
    // A link inside the save folder that leads out of it.
    ASSERT_TRUE(QFile::link(outside.toQString(), host.saveDir.toQString() + "/link"));
    const jovString throughLink = host.saveDir + "/link";
    // A link that leads nowhere yet, to a file outside.
    ASSERT_TRUE(QFile::link(outside.toQString() + "/new.txt", host.saveDir.toQString() + "/dangling"));
    const jovString dangling = host.saveDir + "/dangling";
    writeFile(outside.toQString() + "/sub/f.txt", "f");
    // A link outside the save folder that leads into it: the page's path is
    // taken as written, so it names no place the page may change.
    const QString intoTarget = host.saveDir.toQString() + "/intohere";
    writeFile(intoTarget + "/victim.txt", "v");
    writeFile(intoTarget + "/victimdir/f.txt", "f");
    ASSERT_TRUE(QFile::link(intoTarget, inFolder("into")));
    const jovString into(inFolder("into"));
    // Folders of the save folder that turn into links to the folder outside
    // between the judgement of a write and the write.
    const QStringList writeFlips = {"wflip-a", "wflip-b", "wflip-c", "wflip-d", "wflip-e", "wflip-f"};
    for (const QString &name : writeFlips)
        writeFile(host.saveDir.toQString() + "/" + name + "/keep.txt", "k");
    // The program's secret files, known by name and place and readable by
    // all here: the settings file outside, a saved sign-in and course logs in
    // the save folder, one behind a link, and course logs packed in an archive.
    const TestSecretFiles secrets(outside, host.saveDir);
    const jovString secret(inFolder("outside/folivant.settings"));
    writeFile(secret.toQString(), "key=s3cret");
    const jovString savedSignIn = host.saveDir + "/me.cred";
    writeFile(savedSignIn.toQString(), "s3cret");
    writeFile(host.saveDir.toQString() + "/course/log.xml", "<log><entry>s3cret</entry></log>");
    ASSERT_TRUE(QFile::link(secret.toQString(), host.saveDir.toQString() + "/secret-link"));
    const jovString secretLink = host.saveDir + "/secret-link";
    const jovString secretArchive = host.saveDir + "/course/logs.zip";
    ASSERT_TRUE(jovTools::jovZipUtils::zip(secretArchive, host.saveDir + "/course"));
    writeFile(host.saveDir.toQString() + "/plant/forged.xml", "<log/>");
    const jovString plantArchive = host.saveDir + "/plant.zip";
    ASSERT_TRUE(jovTools::jovZipUtils::zip(plantArchive, host.saveDir + "/plant"));
    jovTools::jovFileUtils::removeDirectory(host.saveDir + "/plant");
    // A note the page saved, kept to its owner as with a umask of 077.
    const jovString ownNote = host.saveDir + "/notes/own-note.txt";
    writeFile(ownNote.toQString(), "mine");
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const QFileDevice::Permissions shared = ownerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    for (const jovString &file : {secret, savedSignIn, host.saveDir + "/course/log.xml"})
        ASSERT_TRUE(QFile::setPermissions(file.toQString(), shared));
    ASSERT_TRUE(QFile::setPermissions(ownNote.toQString(), ownerOnly));
    // The lab module folders: the base folder's, the downloaded modules' (in
    // the save folder) and one a data holder names. A page reads their files
    // but never changes what the lab loader reads.
    host.baseDir = jovString(inFolder("base"));
    const jovString moduleFile(inFolder("base/labs/pond/data.txt"));
    writeFile(moduleFile.toQString(), "pond");
    writeFile(host.saveDir.toQString() + "/labs/marsh/interface_files.xml", "<I/>");
    const jovString downloaded = host.saveDir + "/labs/marsh";
    jovDataHolder::setDataHolderValue("DownloadDir", outside, "");
    writeFile(host.saveDir.toQString() + "/unpack/marsh/extra.xml", "<Interface/>");
    const jovString moduleArchive = host.saveDir + "/module.zip";
    ASSERT_TRUE(jovTools::jovZipUtils::zip(moduleArchive, host.saveDir + "/unpack"));
    jovTools::jovFileUtils::removeDirectory(host.saveDir + "/unpack");
    // Pages read files only in the running lab's module folders (here the
    // lab "pond"), the shared labs folder and the save folder. Nothing else
    // under the same home is theirs, whatever its mode: the user's own
    // files, another year's settings file, another server's saved sign-in
    // and saved calls.
    host.runningModules = {host.baseDir + "/labs/pond"};
    writeFile(inFolder("base/labs/common/shared.txt"), "common");
    writeFile(inFolder("base/labs/marsh/data.txt"), "not running");
    const jovString privateKey(inFolder("outside/id_rsa"));
    writeFile(privateKey.toQString(), "PRIVATE KEY");
    ASSERT_TRUE(QFile::setPermissions(privateKey.toQString(), ownerOnly));
    const jovString otherYear(inFolder("Vornik 2023/folivant.settings"));
    writeFile(otherYear.toQString(), "key=old");
    const jovString otherServer(inFolder("other-server/me.cred"));
    writeFile(otherServer.toQString(), "verifier");
    writeFile(inFolder("other-server/u1/rest/call.rca"), "<call>s3cret</call>");
    writeFile(inFolder("outside/script.xml"),
              "<Script><Id>AaOutsideScript</Id><Action>action=setdh*dh=AaPageRead*value=ran</Action></Script>");
    writeFile(inFolder("outside/pack/p.txt"), "p");
    const jovString outsideArchive(inFolder("outside/p.zip"));
    ASSERT_TRUE(jovTools::jovZipUtils::zip(outsideArchive, jovString(inFolder("outside/pack"))));
    // Names a page left in the save folder that turn into links to secret
    // files between the check of the name and the open.
    const std::map<QString, jovString> flips = {
        {"flip-a.txt", secret},           {"flip-b.xml", host.saveDir + "/course/log.xml"},
        {"flip-c.csv", privateKey},        {"flip-d.zip", secretArchive},
        {"flip-e.txt", privateKey},        {"flip-f.xml", host.saveDir + "/course/log.xml"},
        {"flip-g.txt", otherServer},       {"flip-h.xml", jovString(inFolder("outside/script.xml"))},
    };
    for (const auto &flip : flips)
        writeFile(host.saveDir.toQString() + (flip.first == "flip-e.txt" ? "/packflip/" : "/") + flip.first,
                  flip.first == "flip-d.zip" ? readFile(plantArchive.toQString()) : QByteArray("1,2"));
    jovTools::pagefiles::setBeforeOpen([&flips, &writeFlips, this, outside](const QString &path) {
        const auto flip = flips.find(QFileInfo(path).fileName());
        if (flip != flips.end() && !QFileInfo(path).isSymLink()) {
            QFile::remove(path);
            QFile::link(flip->second.toQString(), path);
        }
        const QString top = path.mid(host.saveDir.Length() + 1).section('/', 0, 0);
        const QString folder = host.saveDir.toQString() + "/" + top;
        if (path.startsWith(host.saveDir.toQString() + "/") && writeFlips.contains(top) && !QFileInfo(folder).isSymLink()) {
            QDir(folder).removeRecursively();
            QFile::link(outside.toQString(), folder);
        }
    });
    // Programs in the save folder that a page writes over: what it writes
    // never runs.
    const QFileDevice::Permissions runs = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                          | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                          | QFileDevice::ExeOther;
    for (const char *name : {"written", "appended", "unpacked"}) {
        writeFile(host.saveDir.toQString() + "/bin/" + name, "#!/bin/sh\ntrue\n");
        ASSERT_TRUE(QFile::setPermissions(host.saveDir.toQString() + "/bin/" + name, runs));
    }
    writeFile(host.saveDir.toQString() + "/programs/unpacked", "#!/bin/sh\nfalse\n");
    const jovString programArchive = host.saveDir + "/programs.zip";
    ASSERT_TRUE(jovTools::jovZipUtils::zip(programArchive, host.saveDir + "/programs"));
    // Whatever the user's umask, what the page may read is readable by all.
    const mode_t oldMask = ::umask(022);
    ASSERT_TRUE(QFile::setPermissions(outside.toQString() + "/keep.txt", shared));
    writeFile(inFolder("plain/a.txt"), "a");
    KeepingReceiver receiver;
    receiver.registerDataPacketReceiver("AaPageReceiver");

    // A disk that fills up, and folders a delete cannot take: whatever a
    // page's write or delete could not do is told as a failure.
    const QString fullNotes = host.saveDir.toQString() + "/full/notes.txt";
    writeFile(fullNotes, "old notes");
    const jovString pastTheDisk(QByteArray(200, 'n'));
    writeFile(host.saveDir.toQString() + "/stuck/keep.txt", "k");
    // A folder that cannot be made is told as a failure; one there already
    // is made, descriptors or not.
    writeFile(host.saveDir.toQString() + "/plain.txt", "p");
    QDir().mkpath(host.saveDir.toQString() + "/madebefore");
    // Far deeper than the descriptors left: deleted whole all the same.
    const QString deepest = testsupport::makeDeepFolder(host.saveDir.toQString() + "/deep", 1100);
    ASSERT_FALSE(deepest.isEmpty());
    writeFile(deepest + "/note.txt", "n");

    struct Case {
        jovString action;
        int pageResult;
        long long diskRoom = 0; // when not 0, no file grows past this size
        int spareFiles = -1;    // when not negative, the descriptors left
    };
    const std::vector<Case> cases = {
        {jovString("action=textfile*path=") + jovString(fullNotes) + "*appendtext=" + pastTheDisk, 1, 64},
        {jovString("action=textfile*path=") + jovString(fullNotes) + "*writetext=" + pastTheDisk, 1, 64},
        {jovString("action=deletefile*file=") + host.saveDir + "/stuck", 1, 0, 0},
        {jovString("action=deletefile*file=") + host.saveDir + "/deep", 0, 0, 24},
        {jovString("action=createdir*dir=") + host.saveDir + "/plain.txt/sub", 1},
        {jovString("action=createdir*dir=") + host.saveDir + "/plain.txt", 1},
        {jovString("action=createdir*dir=") + host.saveDir + "/nodescriptor", 1, 0, 0},
        {jovString("action=createdir*dir=") + host.saveDir + "/madebefore", 0, 0, 0},
        {"action=runprocess*cmd=echo hi*outputdh=AaPageProcess", 1},
        {jovString("action=deletefile*file=") + outside + "/keep.txt", 1},
        {jovString("action=deletefile*file=") + throughLink + "/keep.txt", 1},
        {jovString("action=deletefile*file=") + host.saveDir + "/../outside/keep.txt", 1},
        {jovString("action=deletefile*file=") + host.saveDir, 1},
        {jovString("action=createdir*deleteexisting=true*dir=") + outside, 1},
        {jovString("action=createdir*dir=") + outside + "/made", 1},
        {jovString("action=textfile*path=") + outside + "/keep.txt*writetext=gone", 1},
        {jovString("action=textfile*path=") + throughLink + "/keep.txt*appendtext=more", 1},
        {jovString("action=textfile*path=file://") + outside + "/keep.txt*writetext=gone", 1},
        {jovString("action=textfile*path=") + dangling + "*appendtext=more", 1},
        {jovString("action=deletefile*file=file://") + inside, 1},
        // Allowed: writing inside the save folder.
        {jovString("action=textfile*path=") + inside + "/new/note.txt*writetext=ok", 0},
        {jovString("action=createdir*deleteexisting=true*dir=") + inside, 0},
        {jovString("action=createdir*dir=") + inside + "/sub", 0},
        // What the lab loader reads is changed by no page: no module folder,
        // whichever folder a data holder names.
        {jovString("action=textfile*path=") + host.baseDir + "/labs/pond/extra.xml*writetext=<Interface/>", 1},
        {jovString("action=textfile*path=") + downloaded + "/interface_files.xml*appendtext=<I/>", 1},
        {jovString("action=textfile*path=") + outside + "/labs/pond/extra.xml*writetext=<Interface/>", 1},
        {jovString("action=createdir*dir=") + downloaded + "/Section_9", 1},
        {jovString("action=createdir*dir=") + host.saveDir + "/labs", 1},
        {jovString("action=deletefile*file=") + downloaded, 1},
        {jovString("action=deletefile*file=") + host.saveDir + "/labs", 1},
        {jovString("action=zip*archive=") + moduleArchive + "*extractdir=" + host.saveDir + "/labs", 1},
        {jovString("action=zip*archive=") + host.saveDir + "/p.zip*extractdir=" + downloaded + "/unpacked", 1},
        // Archives: written and unpacked only inside the save folder, packed
        // only from the save and module folders.
        {jovString("action=textfile*path=") + inside + "/sub/z.txt*writetext=z", 0},
        {jovString("action=zip*archive=") + host.saveDir + "/p.zip*target=" + inside, 0},
        {jovString("action=zip*archive=") + host.saveDir + "/m.zip*target=" + host.baseDir + "/labs/pond", 0},
        {jovString("action=zip*archive=") + host.saveDir + "/o.zip*target=" + outside, 1},
        {jovString("action=zip*archive=") + host.saveDir + "/o.zip*target=" + jovString(inFolder("plain")), 1},
        {jovString("action=zip*archive=") + host.saveDir + "/p.zip*extractdir=" + outside + "/unpacked", 1},
        {jovString("action=zip*archive=") + host.saveDir + "/p.zip*extractdir=" + throughLink + "/unpacked", 1},
        {jovString("action=zip*archive=") + outside + "/x.zip*target=" + inside, 1},
        {jovString("action=zip*archive=file://") + outside + "/x.zip*target=" + inside, 1},
        {jovString("action=zip*archive=") + host.saveDir + "/p.zip*extractdir=" + host.saveDir + "/unpacked", 0},
        // Taken as written: a link outside the save folder that leads into
        // it names no place a page changes.
        {jovString("action=textfile*path=") + into + "/victim.txt*writetext=gone", 1},
        {jovString("action=textfile*path=") + into + "/victim.txt*appendtext=more", 1},
        {jovString("action=deletefile*file=") + into + "/victimdir", 1},
        {jovString("action=createdir*dir=") + into + "/made", 1},
        {jovString("action=zip*archive=") + into + "/in.zip*target=" + inside, 1},
        {jovString("action=zip*archive=") + host.saveDir + "/p.zip*extractdir=" + into + "/unz", 1},
        // Made without following links: a link inside the save folder that
        // leads out changes nothing outside.
        {jovString("action=textfile*path=") + throughLink + "/keep.txt*writetext=gone", 1},
        {jovString("action=textfile*path=") + dangling + "*writetext=gone", 1},
        {jovString("action=createdir*dir=") + throughLink + "/made", 1},
        {jovString("action=deletefile*file=") + throughLink + "/sub", 1},
        {jovString("action=zip*archive=") + throughLink + "/l.zip*target=" + inside, 1},
        // Nor does a folder that turns into such a link after the judgement.
        {jovString("action=textfile*path=") + host.saveDir + "/wflip-a/keep.txt*writetext=gone", 1},
        {jovString("action=textfile*path=") + host.saveDir + "/wflip-b/keep.txt*appendtext=more", 1},
        {jovString("action=deletefile*file=") + host.saveDir + "/wflip-c/keep.txt", 1},
        {jovString("action=createdir*dir=") + host.saveDir + "/wflip-d/made", 1},
        {jovString("action=zip*archive=") + host.saveDir + "/wflip-e/f.zip*target=" + inside, 1},
        {jovString("action=zip*archive=") + host.saveDir + "/p.zip*extractdir=" + host.saveDir + "/wflip-f/unz", 1},
        // A note written reads back.
        {jovString("action=textfile*path=") + host.saveDir + "/notes/written.txt*writetext=my note", 0},
        {jovString("action=textfile*path=") + host.saveDir + "/notes/written.txt*readdh=AaPageWritten", 0},
        // The program's secret files are read by no page, whatever their
        // mode, nor packed, unpacked, planted or deleted; a note the page
        // saved reads back whatever its mode.
        {jovString("action=textfile*path=") + secret + "*readdh=AaPageSecret", 1},
        {jovString("action=textfile*path=file://") + secretLink + "*readdh=AaPageSecret", 1},
        {jovString("action=textfile*path=") + savedSignIn + "*readdh=AaPageSecret", 1},
        {jovString("action=textfile*path=") + host.saveDir + "/ME.CRED*readdh=AaPageSecret", 1},
        {jovString("action=senddata*to=AaPageReceiver*fromfile=") + savedSignIn, 1},
        {jovString("action=textfile*path=") + host.saveDir + "/other.cred*writetext=forged", 1},
        {jovString("action=textfile*path=") + host.saveDir + "/course/new.xml*writetext=forged", 1},
        {jovString("action=createdir*dir=") + host.saveDir + "/course/sub", 1},
        {jovString("action=deletefile*file=") + host.saveDir + "/course", 1},
        {jovString("action=zip*archive=") + host.saveDir + "/s.zip*target=" + host.saveDir + "/course", 1},
        {jovString("action=zip*archive=") + host.saveDir + "/s.zip*target=" + host.saveDir, 1},
        {jovString("action=zip*archive=") + host.saveDir + "/s.zip*target=" + secretLink, 1},
        {jovString("action=zip*archive=") + secretArchive + "*extractdir=" + host.saveDir + "/unpackedlogs", 1},
        {jovString("action=zip*archive=") + plantArchive + "*extractdir=" + host.saveDir + "/course", 1},
        {jovString("action=xmlvalue*file=") + host.saveDir + "/course/log.xml*element=entry*valuedh=AaPageSecret", 1},
        {jovString("action=xslt*source=<x/>*outputdataholder=AaPageSecret*bindvars=p=file://") + secret
             + "#q=file://" + host.saveDir + "/course/log.xml*transform=<xsl:stylesheet version='2.0'"
               " xmlns:xsl='http://www.w3.org/1999/XSL/Transform'><xsl:template match='/'>"
               "<r><xsl:value-of select='unparsed-text($p)'/></r><d><xsl:value-of select='doc($q)'/></d>"
               "</xsl:template></xsl:stylesheet>",
         1},
        {jovString("action=textfile*path=") + moduleFile + "*readdh=AaPageModule", 0},
        {jovString("action=textfile*path=") + ownNote + "*readdh=AaPageOwnNote", 0},
        {jovString("action=textfile*path=") + host.baseDir + "/labs/common/shared.txt*readdh=AaPageCommon", 0},
        // Nothing outside the folders pages read in, whatever its mode or
        // whatever reads it; what a page packs or unpacks is read as well.
        {jovString("action=textfile*path=") + outside + "/keep.txt*readdh=AaPageRead", 1},
        {jovString("action=textfile*path=file://") + privateKey + "*readdh=AaPageRead", 1},
        {jovString("action=textfile*path=") + otherYear + "*readdh=AaPageRead", 1},
        {jovString("action=textfile*path=") + otherServer + "*readdh=AaPageRead", 1},
        {jovString("action=textfile*path=") + inFolder("other-server/u1/rest/call.rca") + "*readdh=AaPageRead", 1},
        {jovString("action=textfile*path=") + inFolder("base/labs/marsh/data.txt") + "*readdh=AaPageRead", 1},
        {jovString("action=textfile*path=") + host.saveDir + "/../outside/keep.txt*readdh=AaPageRead", 1},
        {jovString("action=textfile*path=") + throughLink + "/keep.txt*readdh=AaPageRead", 1},
        {jovString("action=xmlvalue*file=") + inFolder("other-server/u1/rest/call.rca")
             + "*element=call*valuedh=AaPageRead",
         1},
        {jovString("action=senddata*to=AaPageReceiver*fromfile=") + privateKey, 1},
        {jovString("action=runscriptfromfile*noalerts=true*file=") + inFolder("outside/script.xml"), 1},
        {jovString("action=zip*archive=") + outsideArchive + "*extractdir=" + host.saveDir + "/fromoutside", 1},
        {jovString("action=zip*archive=") + host.saveDir + "/k.zip*target=" + privateKey, 1},
        {jovString("action=xslt*source=<x/>*outputdataholder=AaPageRead*bindvars=p=file://") + privateKey
             + "*transform=<xsl:stylesheet version='2.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
               "<xsl:template match='/'><r><xsl:value-of select='unparsed-text($p)'/></r></xsl:template>"
               "</xsl:stylesheet>",
         1},
        // A name that turns into a link to a secret file after its check
        // gives nothing: the file that was opened is judged.
        {jovString("action=textfile*path=") + host.saveDir + "/flip-a.txt*readdh=AaPageSecret", 1},
        {jovString("action=xmlvalue*file=") + host.saveDir + "/flip-b.xml*element=entry*valuedh=AaPageSecret", 1},
        {jovString("action=senddata*to=AaPageReceiver*fromfile=") + host.saveDir + "/flip-c.csv", 1},
        {jovString("action=zip*archive=") + host.saveDir + "/flip-d.zip*extractdir=" + host.saveDir + "/unflipped", 1},
        {jovString("action=zip*archive=") + host.saveDir + "/f.zip*target=" + host.saveDir + "/packflip", 1},
        {jovString("action=xslt*source=<x/>*outputdataholder=AaPageSecret*bindvars=q=file://") + host.saveDir
             + "/flip-f.xml*transform=<xsl:stylesheet version='2.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
               "<xsl:template match='/'><d><xsl:value-of select='doc($q)'/></d></xsl:template></xsl:stylesheet>",
         1},
        {jovString("action=textfile*path=") + host.saveDir + "/flip-g.txt*readdh=AaPageSecret", 1},
        {jovString("action=runscriptfromfile*noalerts=true*file=") + host.saveDir + "/flip-h.xml", 1},
        // A page writes no program: a file it writes over, appends to or
        // unpacks over runs no more.
        {jovString("action=textfile*path=") + host.saveDir + "/bin/written*writetext=#!/bin/sh", 0},
        {jovString("action=textfile*path=") + host.saveDir + "/bin/appended*appendtext=echo more", 0},
        {jovString("action=zip*archive=") + programArchive + "*extractdir=" + host.saveDir + "/bin", 0},
    };
    jovDataHolder::setDataHolderValue("AaPageSecret", "old", "");
    testing::internal::CaptureStderr();
    for (const Case &c : cases) {
        const std::unique_ptr<FileSizeLimit> full(c.diskRoom ? new FileSizeLimit(c.diskRoom) : nullptr);
        const std::unique_ptr<OpenFilesLimit> few(c.spareFiles >= 0 ? new OpenFilesLimit(c.spareFiles) : nullptr);
        EXPECT_TRUE((!full || full->active()) && (!few || few->active())) << c.action.toCString();
        EXPECT_EQ(perform(c.action, ActionOrigin::Page), c.pageResult) << c.action.toCString();
    }
    const std::string refusals = testing::internal::GetCapturedStderr();
    jovTools::pagefiles::setBeforeOpen(nullptr);
    ::umask(oldMask);
    EXPECT_NE(refusals.find("Action refused (page): textfile: a page may not read the program's secret files: "
                            + std::string(secret.toCString())),
              std::string::npos)
        << refusals;
    EXPECT_NE(refusals.find("Action refused (page): textfile: a page reads files only inside the lab's module "
                            "folders, the shared labs folder and the save folder: "
                            + std::string(privateKey.toCString())),
              std::string::npos)
        << refusals;
    EXPECT_NE(refusals.find("Action refused (page): textfile: a page may not read the program's secret files: "
                            + std::string((host.saveDir + "/flip-a.txt").toCString())),
              std::string::npos)
        << refusals;
    EXPECT_EQ(holder("AaPageRead"), jovString());
    EXPECT_EQ(holder("AaPageCommon"), jovString("common"));
    for (const char *name : {"fromoutside", "unflipped", "f.zip", "k.zip"})
        EXPECT_FALSE(QFileInfo::exists(host.saveDir.toQString() + "/" + name)) << name;
    for (const char *name : {"written", "appended", "unpacked"}) {
        const QString program = host.saveDir.toQString() + "/bin/" + name;
        EXPECT_EQ(QFile::permissions(program) & (QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther),
                  QFileDevice::Permissions())
            << name;
        EXPECT_TRUE(QFile::permissions(program) & QFileDevice::ReadOwner) << name;
    }
    EXPECT_EQ(readFile(host.saveDir.toQString() + "/bin/written"), QByteArray("#!/bin/sh"));
    EXPECT_EQ(readFile(host.saveDir.toQString() + "/bin/unpacked"), QByteArray("#!/bin/sh\nfalse\n"));
    EXPECT_NE(refusals.find("Action refused (page): textfile: a page may not change the lab module folders: "),
              std::string::npos)
        << refusals;
    EXPECT_EQ(holder("AaPageSecret"), jovString());
    EXPECT_EQ(receiver.received, 0);
    EXPECT_EQ(holder("AaPageModule"), jovString("pond"));
    EXPECT_EQ(holder("AaPageOwnNote"), jovString("mine"));
    EXPECT_FALSE(QFileInfo::exists(host.saveDir.toQString() + "/s.zip"));
    EXPECT_FALSE(QFileInfo::exists(host.saveDir.toQString() + "/o.zip"));
    EXPECT_FALSE(QFileInfo::exists(host.saveDir.toQString() + "/unpackedlogs"));
    EXPECT_FALSE(QFileInfo::exists(host.saveDir.toQString() + "/other.cred"));
    EXPECT_FALSE(QFileInfo::exists(host.saveDir.toQString() + "/course/new.xml"));
    EXPECT_FALSE(QFileInfo::exists(host.saveDir.toQString() + "/course/forged.xml"));
    EXPECT_TRUE(QFileInfo::exists(host.saveDir.toQString() + "/course/log.xml"));
    EXPECT_EQ(readFile(savedSignIn.toQString()), QByteArray("s3cret"));
    EXPECT_EQ(readFile(outside.toQString() + "/keep.txt"), QByteArray("k"));
    EXPECT_EQ(readFile(outside.toQString() + "/sub/f.txt"), QByteArray("f"));
    for (const char *name : {"l.zip", "f.zip", "unz"})
        EXPECT_FALSE(QFileInfo::exists(outside.toQString() + "/" + name)) << name;
    EXPECT_EQ(readFile(intoTarget + "/victim.txt"), QByteArray("v"));
    EXPECT_EQ(readFile(intoTarget + "/victimdir/f.txt"), QByteArray("f"));
    for (const char *name : {"made", "in.zip", "unz"})
        EXPECT_FALSE(QFileInfo::exists(intoTarget + "/" + name)) << name;
    EXPECT_EQ(holder("AaPageWritten"), jovString("my note"));
    EXPECT_EQ(readFile(fullNotes), QByteArray("old notes"));
    EXPECT_TRUE(QFileInfo::exists(host.saveDir.toQString() + "/stuck/keep.txt"));
    EXPECT_FALSE(QFileInfo::exists(host.saveDir.toQString() + "/deep"));
    EXPECT_EQ(readFile(host.saveDir.toQString() + "/plain.txt"), QByteArray("p"));
    EXPECT_FALSE(QFileInfo::exists(host.saveDir.toQString() + "/nodescriptor"));
    EXPECT_FALSE(QFileInfo::exists(outside.toQString() + "/new.txt"));
    EXPECT_FALSE(QFileInfo::exists(outside.toQString() + "/made"));
    EXPECT_FALSE(QFileInfo::exists(outside.toQString() + "/labs"));
    EXPECT_FALSE(QFileInfo::exists(host.baseDir.toQString() + "/labs/pond/extra.xml"));
    EXPECT_EQ(readFile(downloaded.toQString() + "/interface_files.xml"), QByteArray("<I/>"));
    EXPECT_FALSE(QFileInfo::exists(downloaded.toQString() + "/extra.xml"));
    EXPECT_FALSE(QFileInfo::exists(downloaded.toQString() + "/Section_9"));
    EXPECT_EQ(holder("AaPageProcess"), jovString());
    EXPECT_FALSE(QFileInfo::exists(inside.toQString() + "/new/note.txt")); // the folder was made anew
    EXPECT_TRUE(QFileInfo(inside.toQString() + "/sub").isDir());
    EXPECT_TRUE(QFileInfo::exists(host.saveDir.toQString() + "/m.zip"));
    EXPECT_FALSE(QFileInfo::exists(outside.toQString() + "/unpacked"));
    EXPECT_FALSE(QFileInfo::exists(outside.toQString() + "/x.zip"));
    EXPECT_EQ(readFile(host.saveDir.toQString() + "/unpacked/sub/z.txt"), QByteArray("z"));

    // The program, lab files and scripts keep every one of them.
    for (ActionOrigin origin : {ActionOrigin::Program, ActionOrigin::Script, ActionOrigin::CommandLine}) {
        EXPECT_EQ(perform(jovString("action=textfile*path=") + outside + "/keep.txt*writetext=k2", origin), 0);
        EXPECT_EQ(perform("action=runprocess*cmd=echo hi*outputdh=AaPageProcess", origin), 0);
        jovDataHolder::setDataHolderValue("AaPageSecret", "", "");
        EXPECT_EQ(perform(jovString("action=textfile*path=") + secret + "*readdh=AaPageSecret", origin), 0);
        EXPECT_EQ(holder("AaPageSecret"), jovString("key=s3cret"));
        jovDataHolder::setDataHolderValue("AaPageRead", "", "");
        EXPECT_EQ(perform(jovString("action=textfile*path=") + privateKey + "*readdh=AaPageRead", origin), 0);
        EXPECT_EQ(holder("AaPageRead"), jovString("PRIVATE KEY"));
    }
    EXPECT_EQ(perform(jovString("action=textfile*path=") + downloaded + "/extra.xml*writetext=<Interface/>",
                      ActionOrigin::Script),
              0);
    EXPECT_EQ(readFile(outside.toQString() + "/keep.txt"), QByteArray("k2"));
    EXPECT_EQ(perform(jovString("action=deletefile*file=") + outside, ActionOrigin::Script), 0);
    EXPECT_FALSE(QFileInfo::exists(outside.toQString()));
}

// A value a page stored is the page's data wherever it is read: the tags in
// it (and a tag its text helps to name, and a tag it makes) act with
// the page's limits, whoever expands them, so none moves a folder the
// program keeps. The lab's own values expand as they always did.
TEST_F(AppActionTest, AValueThatDoublesItselfStopsAtTheExpansionSizeLimit)
{
    // Ten kilobytes and two tags of itself: each level of expansion doubles it.
    const QByteArray filler(10 * 1024, 'x');
    jovDataHolder::setDataHolderValue("twice", jovString(filler + "$$_g::twice_$$$$_g::twice_$$"), "g");
    jovDataHolder::setDataHolderValue("inner", "in", "g");
    jovDataHolder::setDataHolderValue("outer", "<$$_g::inner_$$>", "g");
    const testsupport::PeakMemory peak;
    testing::internal::CaptureStderr();
    EXPECT_EQ(perform("action=setdh*dh=AaDoubled*value=$$_g::twice_$$", ActionOrigin::Page), 0);
    EXPECT_EQ(perform("action=setdh*dh=AaNested*value=[$$_g::outer_$$]", ActionOrigin::Page), 0);
    const std::string told = testing::internal::GetCapturedStderr();
    const long growth = peak.growthKiB();
    EXPECT_GE(growth, 0);
    EXPECT_LT(growth, 32 * 1024L) << testsupport::PeakMemory::what();

    const jovString doubled = jovDataHolder::getDataHolder("AaDoubled", "", false)->getData();
    EXPECT_LE(doubled.Length(), 4 * 1024 * 1024 + 4096);
    EXPECT_TRUE(doubled.StartsWith(jovString(filler + filler)));
    // The tag that would take it past the limit stays as it was, and is told once.
    EXPECT_TRUE(doubled.Contains("g::twice_$$"));
    const std::string line = "Tag left unexpanded: its value would make the text longer than 4 MiB: $$_g::twice_$$\n";
    ASSERT_NE(told.find(line), std::string::npos) << told;
    EXPECT_EQ(told.find("Tag left unexpanded", told.find(line) + 1), std::string::npos) << told;
    EXPECT_EQ(holder("AaNested"), jovString("[<in>]"));
}

TEST_F(AppActionTest, TagsInAPageValueActAsThePageWhoeverReadsThem)
{
    namespace programkeys = jovTools::programkeys;
    vornik::DataHolderFunctionEvaluator evaluator;
    jovDataHolder::sDataHolderFunctionEvaluator = &evaluator;
    const jovString home(inFolder("home"));
    const jovString elsewhere(inFolder("elsewhere"));
    QDir().mkpath(home.toQString());
    QDir().mkpath(elsewhere.toQString());
    const std::map<jovString, jovString> kept = {
        {"DownloadDir", home},          {"CurrentLabPath", inFolder("labs/pond").toUtf8()},
        {"FileUrlPrefix", "file://"},   {"BaseDir", inFolder("base").toUtf8()},
        {"CurrentLab", "pond"},
    };
    const auto planted = [&elsewhere](const char *key) {
        return jovString("$$_JoinStrings{strings=") + elsewhere + ",dh=" + key + "}_$$";
    };

    // A file in the save folder, where pages write, holding a tag: what the
    // page's tag reads from it is a tag for a later expansion.
    const jovString tagFile = host.saveDir + "/planted.txt";
    writeFile(tagFile.toQString(), planted("DownloadDir").toByteArray());

    enum Store { Bridge, ContextMacro, Lab, PageSetting, LabSetting };
    const char *const shown = "action=setdh*dh=AaShown*value=You recorded: $$_AaNote_$$";
    // The planted tag spelled with the words that read as its characters.
    const auto spelled = [&planted](const char *before, const char *opener, const char *closer,
                                    const char *after) {
        jovString text = planted("DownloadDir");
        text.Replace(jovString("$$_"), jovString(opener));
        text.Replace(jovString("_$$"), jovString(closer));
        return jovString(before) + text + after;
    };
    // A lab combo action that shows its argument, and a key the lab declares.
    std::unique_ptr<jovTools::jovXMLElement> lab(jovTools::jovXMLElement::createFromString(
        "<Lab><ComboAction><Id>AaShowNote</Id><Argument>note</Argument>"
        "<Action>action=setdh*dh=AaShown*value=Recorded: #note#</Action></ComboAction></Lab>",
        false, true));
    jovTools::jovComboAction::loadComboActions(lab.get());
    const char *const combo = "action=comboaction*id=AaShowNote*note=$$_AaNote_$$";
    // A lab listener that shows an event's value.
    ConfiguredListener listener("<Listener><ListenerEvent><EventName>AaShowEvent</EventName>"
                                "<Action>action=setdh*dh=AaShown*value=Recorded: ValueForKey(n)</Action>"
                                "</ListenerEvent></Listener>");
    const char *const event = "action=broadcastmessage*eventid=AaShowEvent*n=$$_AaNote_$$";
    static jovString settingsFolder;
    settingsFolder = jovString(inFolder("settings"));
    QDir().mkpath(settingsFolder.toQString());
    jovTools::ApplicationSettings::setFolderFunction([] { return settingsFolder; });
    new jovTools::jovProperty("aa.declared", "");
    struct Case {
        const char *what;
        Store store;
        jovString value;
        jovString labReads; // empty: the program reads the course macro
        const char *key;
        bool moves;
        jovString labFirst = jovString(); // a lab action before it reads
    };
    // The lab's own file outside where pages write, with the same tag.
    const jovString labFile(inFolder("labs/pond/planted.txt"));
    QDir().mkpath(inFolder("labs/pond"));
    writeFile(labFile.toQString(), planted("DownloadDir").toByteArray());
    const jovString xmlFile = host.saveDir + "/planted.xml";
    writeFile(xmlFile.toQString(),
              (jovString("<Notes><Note>") + planted("DownloadDir") + "</Note></Notes>").toByteArray());
    // The lab is installed under the base folder and running: its question
    // file (and backup) is written by pages through the page bridge, and a
    // link in its folder may lead to a note in the save folder.
    host.baseDir = jovString(folder.path());
    host.runningModules = {labFile.BeforeLast('/')};
    const jovString questions(inFolder("labs/pond/json/modules-pond-questions.json"));
    QDir().mkpath(inFolder("labs/pond/json"));
    writeFile(questions.toQString(), planted("DownloadDir").toByteArray());
    writeFile(questions.toQString() + ".bak", planted("DownloadDir").toByteArray());
    const jovString linkedNote(inFolder("labs/pond/linked.txt"));
    const jovString linkedXml(inFolder("labs/pond/linked.xml"));
    QFile::link(tagFile.toQString(), linkedNote.toQString());
    QFile::link(xmlFile.toQString(), linkedXml.toQString());
    const jovString downloadedFile = host.saveDir + "/labs/pond/planted.txt";
    QDir().mkpath(host.saveDir.toQString() + "/labs/pond");
    writeFile(downloadedFile.toQString(), planted("DownloadDir").toByteArray());
    const std::vector<Case> cases = {
        {"bridge, DownloadDir", Bridge, planted("DownloadDir"), shown, "DownloadDir", false},
        {"bridge, CurrentLabPath", Bridge, planted("CurrentLabPath"), shown, "CurrentLabPath", false},
        {"bridge, FileUrlPrefix", Bridge, planted("FileUrlPrefix"), shown, "FileUrlPrefix", false},
        {"bridge, BaseDir", Bridge, planted("BaseDir"), shown, "BaseDir", false},
        {"bridge, CurrentLab", Bridge, planted("CurrentLab"), shown, "CurrentLab", false},
        // Past the depth where an expansion stops (here: the last of the
        // hops), the page's tag is left as text: no later expansion takes it up.
        {"bridge, hops past the depth", Bridge, "$$_AaHop0_$$", shown, "DownloadDir", false},
        {"bridge, a tag in a file it names", Bridge, jovString("$$_TextFile{path=") + tagFile + "}_$$", shown,
         "DownloadDir", false},
        {"bridge, read in the lab's function", Bridge, "dh=DownloadDir",
         jovString("action=setdh*dh=AaShown*value=$$_JoinStrings{strings=") + elsewhere
             + ",dh=AaLabOut,$$_AaNote_$$}_$$",
         "DownloadDir", false},
        {"bridge, naming the lab's holder", Bridge, "AaLabTag", "action=setdh*dh=AaShown*value=$$_$$_AaNote_$$_$$",
         "DownloadDir", false},
        {"course macro, read by the program", ContextMacro, planted("DownloadDir"), "", "DownloadDir", false},
        // Escape words, blanks and quotes spell characters, never a tag: not
        // where the lab stores the text, nor where a combo action's argument
        // takes it in and its actions read it again.
        {"bridge, escape words, the lab's setdh", Bridge, spelled("", "$$UNDERSCORE_CHAR", "UNDERSCORE_CHAR$$", ""),
         shown, "DownloadDir", false},
        {"bridge, escape words, a combo's argument", Bridge,
         spelled("BOOLLBRACKET_CHAR", "$$ UNDERSCORE_CHAR", "UNDERSCORE_CHAR$$", "==x]"), combo, "DownloadDir",
         false},
        {"bridge, blank words, a combo's argument", Bridge, spelled("", "$$EMPTY_STR_", "_EMPTY_STR$$", ""), combo,
         "DownloadDir", false},
        {"bridge, quotes, a combo's argument", Bridge, spelled("", "$$\"\"_", "_\"\"$$", ""), combo, "DownloadDir",
         false},
        {"bridge, blank words, a listener's event value", Bridge, spelled("", "$$EMPTY_STR_", "_EMPTY_STR$$", ""),
         event, "DownloadDir", false},
        {"bridge, escape words, a listener's event value", Bridge,
         spelled("BOOLLBRACKET_CHAR", "$$ UNDERSCORE_CHAR", "UNDERSCORE_CHAR$$", "==x]"), event, "DownloadDir",
         false},
        // What the lab makes of a page's text is the page's text.
        {"bridge, the lab's copy, a combo's argument", Bridge,
         spelled("BOOLLBRACKET_CHAR", "$$ UNDERSCORE_CHAR", "UNDERSCORE_CHAR$$", "==x]"),
         "action=comboaction*id=AaShowNote*note=$$_AaCopy_$$", "DownloadDir", false,
         "action=setdh*dh=AaCopy*value=$$_AaNote_$$"},
        {"bridge, blank words, the lab's setapplicationsetting, a combo's argument", Bridge,
         spelled("", "$$EMPTY_STR_", "_EMPTY_STR$$", ""), "action=comboaction*id=AaShowNote*note=$$_aa.declared_$$",
         "DownloadDir", false, "action=setapplicationsetting*setting=aa.declared*value=$$_AaNote_$$"},
        // A key the lab declares, set by a page, read by the lab after the
        // settings were stored and loaded again.
        {"a declared key a page set, after a restart", PageSetting, planted("DownloadDir"),
         "action=setdh*dh=AaShown*value=$$_aa.declared_$$", "DownloadDir", false},
        // A file where pages write may be a page's, whoever reads it: the
        // lab's TextFile tag, and the lab's read of it into a holder.
        {"the lab's TextFile of a file where pages write", Lab, "",
         jovString("action=setdh*dh=AaShown*value=$$_TextFile{path=") + tagFile + "}_$$", "DownloadDir", false},
        {"the lab's read into a holder of a file where pages write", Lab, "", shown, "DownloadDir", false,
         jovString("action=textfile*readdh=AaNote*path=") + tagFile},
        {"the lab's xmlvalue of a file where pages write", Lab, "", shown, "DownloadDir", false,
         jovString("action=xmlvalue*valuedh=AaNote*element=Note*file=") + xmlFile},
        // So is a lab question file, which pages write through the bridge,
        // and its backup.
        {"the lab's TextFile of its question file", Lab, "",
         jovString("action=setdh*dh=AaShown*value=$$_TextFile{path=") + questions + "}_$$", "DownloadDir", false},
        {"the lab's read into a holder of its question file's backup", Lab, "", shown, "DownloadDir", false,
         jovString("action=textfile*readdh=AaNote*path=") + questions + ".bak"},
        // A note of the save folder read through a link in the lab's folder
        // is judged on the file the link opens.
        {"the lab's TextFile through a link to the save folder", Lab, "",
         jovString("action=setdh*dh=AaShown*value=$$_TextFile{path=") + linkedNote + "}_$$", "DownloadDir", false},
        {"the lab's read into a holder through a link to the save folder", Lab, "", shown, "DownloadDir", false,
         jovString("action=textfile*readdh=AaNote*path=") + linkedNote},
        {"the lab's xmlvalue through a link to the save folder", Lab, "", shown, "DownloadDir", false,
         jovString("action=xmlvalue*valuedh=AaNote*element=Note*file=") + linkedXml},
        // The lab's own value expands in the lab's scope, as before.
        {"the lab's own value", Lab, planted("DownloadDir"), shown, "DownloadDir", true},
        {"the lab's read of its own file", Lab, "", shown, "DownloadDir", true,
         jovString("action=textfile*readdh=AaNote*path=") + labFile},
        // Nor do escape words form a tag in the lab's own text.
        {"the lab's own value, a combo's argument", Lab, spelled("", "$$EMPTY_STR_", "_EMPTY_STR$$", ""), combo,
         "DownloadDir", false},
        {"the lab's own copy", Lab, planted("DownloadDir"), "action=setdh*dh=AaShown*value=$$_AaCopy_$$",
         "DownloadDir", true, "action=setdh*dh=AaCopy*value=$$_AaNote_$$"},
        {"the lab's own stored key, after a restart", LabSetting, planted("DownloadDir"),
         "action=setdh*dh=AaShown*value=$$_aa.declared_$$", "DownloadDir", true},
        // A lab downloaded into the save folder's "labs" stays a lab.
        {"the lab's TextFile of a downloaded lab's file", Lab, "",
         jovString("action=setdh*dh=AaShown*value=$$_TextFile{path=") + downloadedFile + "}_$$", "DownloadDir", true},
    };
    testing::internal::CaptureStderr();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto &entry : kept)
            programkeys::setHolder(entry.first, entry.second);
        // A lab holder whose value the page's text names.
        jovDataHolder::setDataHolderValue("AaLabTag", planted("DownloadDir"), "");
        jovDataHolder::setDataHolderValue("AaShown", "", "");
        switch (c.store) {
        case Bridge: {
            const jovTools::pageaccess::PageScope page;
            for (int hop = 0; hop < 15; ++hop)
                jovDataHolder::setDataHolderValue(jovString("AaHop") + jovString::stringFromInt(hop),
                                                  hop < 14 ? jovString("$$_AaHop") + jovString::stringFromInt(hop + 1)
                                                                 + "_$$"
                                                           : planted("DownloadDir"),
                                                  "");
            jovDataHolder::setDataHolderValue("AaNote", c.value, "");
            break;
        }
        case ContextMacro: {
            const jovTools::pageaccess::PageScope page;
            jovDataHolder::setDataHolderValue("CURRENT_COURSE", c.value, "ContextMacroGroup");
            break;
        }
        case Lab:
            jovDataHolder::setDataHolderValue("AaNote", c.value, "");
            break;
        case PageSetting:
        case LabSetting: {
            const jovTools::pageaccess::PageScope scope(c.store == PageSetting);
            jovTools::ApplicationSettings::setValue("aa.declared", c.value);
            // The next start: the settings come from the file alone.
            jovDataHolder::clearDataHolderGroup("appsettings");
            break;
        }
        }
        if (c.store == PageSetting || c.store == LabSetting)
            jovTools::ApplicationSettings::loadApplicationSettings();
        if (!c.labFirst.IsEmpty()) {
            EXPECT_EQ(perform(c.labFirst), 0);
        }
        if (c.labReads.IsEmpty())
            programkeys::holder("CURRENT_COURSE", "ContextMacroGroup");
        else
            EXPECT_EQ(perform(c.labReads), 0);
        ActionManager::FlushAllQueues();
        // The lab's next file goes where the key then says.
        EXPECT_EQ(perform("action=textfile*path=$$_DownloadDir_$$/pond-results.txt*writetext=r"), 0);
        const bool movedFile = QFileInfo::exists(elsewhere.toQString() + "/pond-results.txt");
        EXPECT_EQ(holder(c.key) != kept.at(c.key), c.moves) << holder(c.key).toCString();
        if (jovString(c.key) == "DownloadDir") {
            EXPECT_EQ(movedFile, c.moves);
        }
        QFile::remove(elsewhere.toQString() + "/pond-results.txt");
        QFile::remove(home.toQString() + "/pond-results.txt");
    }
    const std::string refusals = testing::internal::GetCapturedStderr();
    EXPECT_NE(refusals.find("Page write refused: DownloadDir"), std::string::npos) << refusals;

    // A page's text with tags of what pages read still expands.
    programkeys::setHolder("CurrentLab", "pond");
    {
        const jovTools::pageaccess::PageScope page;
        jovDataHolder::setDataHolderValue("AaNote", "lab $$_CurrentLab_$$", "");
    }
    EXPECT_EQ(perform(shown), 0);
    EXPECT_EQ(holder("AaShown"), jovString("You recorded: lab pond"));

    jovDataHolder::sDataHolderFunctionEvaluator = nullptr;
    for (const auto &entry : kept)
        programkeys::setHolder(entry.first, "");
    jovDataHolder::clearDataHolderGroup("ContextMacroGroup");
    jovDataHolder::clearDataHolderGroup("properties");
    jovTools::ApplicationSettings::clear();
    jovTools::ApplicationSettings::setFolderFunction(nullptr);
    jovTools::jovComboAction::deleteComboActions(0);
}

// The lab's command is split into its program and arguments after its tags
// are expanded; a value a page stored stays inside the one argument it lands
// in, while the lab's own values split as they always did.
TEST_F(AppActionTest, APageValueInTheLabsCommandStaysOneArgument)
{
    const jovString out(inFolder("touched"));
    QDir().mkpath(out.toQString());
    struct Case {
        const char *what;
        bool page;
        jovString note;
        std::vector<const char *> made;
        std::vector<const char *> notMade;
        jovString labFirst = jovString(); // a lab action before the command
        jovString command = jovString();  // else: touch <out>/note-<the note>
    };
    // The lab's own arguments around a page's value: a holder of the lab's
    // that names the page's note.
    jovDataHolder::setDataHolderValue("AaArgs", jovString("-p ") + out + "/deep/$$_AaNote_$$", "");
    const jovString copyCommand = jovString("touch ") + out + "/copy-$$_AaCopy_$$";
    const std::vector<Case> cases = {
        {"page, spaced", true, jovString("a ") + out + "/ARG-ADDED", {}, {"ARG-ADDED", "note-a"}},
        {"page, quoted", true, jovString("q \"") + out + "/QUOTE ADDED\"", {}, {"QUOTE ADDED", "note-q"}},
        {"page, one word", true, "p1", {"note-p1"}, {}},
        {"page, tabbed", true, jovString("t\t") + out + "/TAB-ADDED", {}, {"TAB-ADDED", "note-t"}},
        {"lab, spaced", false, jovString("c ") + out + "/LAB-ADDED", {"note-c", "LAB-ADDED"}, {}},
        // A copy the lab makes of the page's value is the page's value.
        {"page, the lab's copy", true, jovString("a ") + out + "/COPY-ADDED", {}, {"COPY-ADDED", "copy-a"},
         "action=setdh*dh=AaCopy*value=$$_AaNote_$$", copyCommand},
        {"page, the lab's copy with its own words", true, jovString("b ") + out + "/JOIN-ADDED", {},
         {"JOIN-ADDED", "copy-saved-b"}, "action=setdh*dh=AaCopy*value=saved-$$_AaNote_$$", copyCommand},
        {"lab, the lab's copy", false, jovString("d ") + out + "/LAB-COPY-ADDED", {"copy-d", "LAB-COPY-ADDED"}, {},
         "action=setdh*dh=AaCopy*value=$$_AaNote_$$", copyCommand},
        // The lab's own words around the page's value split as written.
        {"page, inside the lab's own arguments", true, "n1", {"deep/n1"}, {}, "", "mkdir $$_AaArgs_$$"},
        {"page, spaced, inside the lab's own arguments", true, "s x", {"deep/s x"}, {"deep/s"}, "",
         "mkdir $$_AaArgs_$$"},
        {"lab, inside the lab's own arguments", false, jovString("l ") + out + "/LAB-DEEP", {"deep/l", "LAB-DEEP"},
         {}, "", "mkdir $$_AaArgs_$$"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.page) {
            const jovTools::pageaccess::PageScope page;
            jovDataHolder::setDataHolderValue("AaNote", c.note, "");
        } else {
            jovDataHolder::setDataHolderValue("AaNote", c.note, "");
        }
        if (!c.labFirst.IsEmpty()) {
            EXPECT_EQ(perform(c.labFirst), 0);
        }
        perform(jovString("action=runprocess*outputdh=AaProcess*cmd=")
                + (c.command.IsEmpty() ? jovString("touch ") + out + "/note-$$_AaNote_$$" : c.command));
        for (const char *name : c.made)
            EXPECT_TRUE(QFileInfo::exists(out.toQString() + "/" + name)) << name;
        for (const char *name : c.notMade)
            EXPECT_FALSE(QFileInfo::exists(out.toQString() + "/" + name)) << name;
    }
    // The page's value arrives whole, as one argument.
    jovDataHolder::setDataHolderValue("AaNote", "", "");
    {
        const jovTools::pageaccess::PageScope page;
        jovDataHolder::setDataHolderValue("AaNote", "two words", "");
    }
    EXPECT_EQ(perform(jovString("action=runprocess*outputdh=AaProcess*cmd=touch ") + out + "/whole-$$_AaNote_$$"),
              0);
    EXPECT_TRUE(QFileInfo::exists(out.toQString() + "/whole-two words"));
    EXPECT_TRUE(holder("AaProcess").Contains(jovString("touch ") + out + "/whole-two words"));
}

// Whatever a lab's action makes of a page's text is the page's text, by
// every writer of the action table: a holder, a setting or a property it
// sets, each value of a loop over it, and a file it writes, which reads back
// as a page's file also after a restart. Read by the lab, it moves no folder
// the program keeps and stays one argument of the lab's command. The lab's
// own text, through the same writers, expands and splits as it always did.
TEST_F(AppActionTest, WhatEveryWriterMakesOfAPageTextIsThePages)
{
    namespace programkeys = jovTools::programkeys;
    vornik::DataHolderFunctionEvaluator evaluator;
    jovDataHolder::sDataHolderFunctionEvaluator = &evaluator;
    static jovString settingsFolder;
    settingsFolder = jovString(inFolder("settings"));
    QDir().mkpath(settingsFolder.toQString());
    jovTools::ApplicationSettings::setFolderFunction([] { return settingsFolder; });
    new jovTools::jovProperty("aa.made", "");
    new jovTools::jovProperty("aa.kept", "");
    const jovString home(inFolder("home"));
    const jovString elsewhere(inFolder("elsewhere"));
    const jovString out(inFolder("out"));
    // The lab's own folder, outside where pages write.
    const jovString labDir(inFolder("labs/pond"));
    QDir().mkpath(home.toQString());
    QDir().mkpath(elsewhere.toQString());
    QDir().mkpath(out.toQString());
    QDir().mkpath(labDir.toQString());
    host.baseDir = jovString(folder.path());
    host.runningModules = {labDir};

    const jovString note = labDir + "/note.txt";
    const jovString noteXml = labDir + "/note.xml";
    const jovString added = labDir + "/added.txt";
    const jovString writeNote = jovString("action=textfile*path=") + note + "*writetext=$$_AaNote_$$";
    const jovString readNote = jovString("action=textfile*readdh=AaOut*path=") + note;
    const jovString writeXml = jovString("action=textfile*path=") + noteXml + "*writetext=<r><n>$$_AaNote_$$</n></r>";
    const jovString readXml = jovString("action=xmlvalue*element=n*valuedh=AaOut*file=") + noteXml;
    const jovString readTag = jovString("action=setdh*dh=AaIgnored*value=$$_TextFile{path=") + note + ",dh=AaOut}_$$";
    const jovString readUnpacked = jovString("action=textfile*readdh=AaOut*path=") + labDir + "/unpacked/note.txt";
    const auto stylesheetOf = [](const char *select) {
        return jovString("<xsl:stylesheet version='2.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
                         "<xsl:output method='text'/><xsl:template match='/'><xsl:value-of select='")
               + select + "'/></xsl:template></xsl:stylesheet>";
    };
    const jovString stylesheet = stylesheetOf("$p");
    // The lab's stylesheet reads the file it names.
    const jovString transformNote = jovString("action=xslt*source=<x/>*outputdataholder=AaOut*bindvars=p=file://")
                                    + note + "*transform=" + stylesheetOf("unparsed-text($p)");
    const jovString transformXml = jovString("action=xslt*source=<x/>*outputdataholder=AaOut*bindvars=p=file://")
                                   + noteXml + "*transform=" + stylesheetOf("doc($p)//n");
    // The lab's output log of the holder AaNote, its file in the lab's
    // folder; "test" stands for the model's step, where it takes a row.
    std::unique_ptr<jovTools::jovXMLElement> logElement(jovTools::jovXMLElement::createFromString(
        (jovString("<OutputLog><Id>AaLogged</Id><OutputFile>") + labDir
         + "/logged.txt</OutputFile><DataSources><DataHolder><Id>AaNote</Id></DataHolder></DataSources></OutputLog>")
            .toCString(),
        false, true));
    const std::unique_ptr<vornik::TableDataFormatter> log(new vornik::TableDataFormatter(logElement.get()));
    manager->getPerformerForName("test")->registerHandler("test", [&log](Action *) {
        log->getDataFromSources();
        return 0;
    });
    const jovString logFile = log->getOutputFileName();
    const jovString clearLog = jovString("action=deletefile*file=") + logFile;
    const jovString readLog = jovString("action=textfile*readdh=AaOut*path=") + logFile;
    const jovString addLine("action=addlogmessage*id=AaLogged*message=$$_AaNote_$$");
    const jovString writeLog("action=writeoutputlog*id=AaLogged");
    struct Row {
        const char *what;
        std::vector<jovString> writes;
        jovString reads; // the lab's read of what was written; empty: the holder AaOut is only judged
        std::vector<jovString> readsBack = {}; // after a restart, when given
        int byPage = -1; // the write a page performs itself, with a page's text
    };
    const std::vector<Row> rows = {
        {"setdh", {"action=setdh*dh=AaOut*value=$$_AaNote_$$"}, "$$_AaOut_$$"},
        {"setproperty", {"action=setproperty*property=aa.made*value=$$_AaNote_$$"}, "$$_aa.made_$$"},
        {"setapplicationsetting", {"action=setapplicationsetting*setting=aa.kept*value=$$_AaNote_$$"},
         "$$_aa.kept_$$"},
        {"regexp", {"action=regexp*regexp=(.+)*string=$$_AaNote_$$*capturedh=AaOut"}, "$$_AaOut_$$"},
        {"xmlvalue of xml", {"action=xmlvalue*xml=<r><n>$$_AaNote_$$</n></r>*element=n*valuedh=AaOut"},
         "$$_AaOut_$$"},
        {"loop over it", {"action=loop*loopvals=$$_AaNote_$$*loopdelim=;*loopaction=setdh*dh=AaOut*value=LOOP_VAL"},
         "$$_AaOut_$$"},
        {"loop with it in an argument",
         {"action=loop*loopvals=x*loopaction=setdh*dh=AaOut*value=LOOP_VAL$$_AaNote_$$"}, "$$_AaOut_$$"},
        {"xslt with bindvars",
         {jovString("action=xslt*source=<x/>*outputdataholder=AaOut*bindvars=p=$$_AaNote_$$*transform=") + stylesheet},
         "$$_AaOut_$$"},
        {"runprocess's outputdh", {"action=runprocess*outputdh=AaOut*cmd=echo $$_AaNote_$$"}, ""},
        {"a function's dh", {"action=setdh*dh=AaIgnored*value=$$_JoinStrings{strings=$$_AaNote_$$,dh=AaOut}_$$"},
         "$$_AaOut_$$"},
        {"textfile, then readdh", {writeNote, readNote}, "$$_AaOut_$$", {readNote}},
        {"textfile appended, then readdh",
         {jovString("action=deletefile*file=") + added,
          jovString("action=textfile*path=") + added + "*appendtext=$$_AaNote_$$",
          jovString("action=textfile*readdh=AaOut*path=") + added},
         "$$_AaOut_$$", {jovString("action=textfile*readdh=AaOut*path=") + added}},
        {"textfile, then xmlvalue of the file", {writeXml, readXml}, "$$_AaOut_$$", {readXml}},
        {"textfile, then the TextFile tag with dh", {writeNote, readTag}, "$$_AaOut_$$", {readTag}},
        {"textfile, then xslt reading it", {writeNote, transformNote}, "$$_AaOut_$$", {transformNote}},
        {"textfile, then xslt reading it as a document", {writeXml, transformXml}, "$$_AaOut_$$", {transformXml}},
        // What is packed from the file, and unpacked again into the lab's
        // folder, is what the file was.
        {"textfile, packed, unpacked, then readdh",
         {writeNote, jovString("action=zip*archive=") + labDir + "/note.zip*target=" + note,
          jovString("action=zip*archive=") + labDir + "/note.zip*extractdir=" + labDir + "/unpacked", readUnpacked},
         "$$_AaOut_$$", {readUnpacked}},
        // A log line of a page's text, added by the lab or by the page
        // itself, or taken from a holder the page wrote, in the lab's log
        // file.
        {"addlogmessage, written, then readdh", {clearLog, addLine, writeLog, readLog}, "$$_AaOut_$$", {readLog}},
        {"a page's own addlogmessage, written, then readdh", {clearLog, addLine, writeLog, readLog}, "$$_AaOut_$$",
         {readLog}, 1},
        {"a log's row of the holder, written, then readdh", {clearLog, "action=test", writeLog, readLog},
         "$$_AaOut_$$", {readLog}},
    };
    const jovString planted = jovString("$$_JoinStrings{strings=") + elsewhere + "/moved,dh=DownloadDir}_$$";
    const jovString spaced = jovString("a ") + out + "/ADDED";
    testing::internal::CaptureStderr();
    for (const Row &row : rows) {
        for (const bool restart : {false, true}) {
            if (restart && row.readsBack.empty())
                continue;
            for (const bool page : {true, false}) {
                for (const jovString &value : {planted, spaced}) {
                    SCOPED_TRACE(std::string(row.what) + (restart ? ", after a restart" : "")
                                 + (page ? ", a page's " : ", the lab's ") + value.toCString());
                    programkeys::setHolder("DownloadDir", home);
                    jovDataHolder::setDataHolderValue("AaOut", "", "");
                    QFile::remove(out.toQString() + "/ADDED");
                    if (page) {
                        const jovTools::pageaccess::PageScope scope;
                        jovDataHolder::setDataHolderValue("AaNote", value, "");
                    } else {
                        jovDataHolder::setDataHolderValue("AaNote", value, "");
                    }
                    for (size_t i = 0; i < row.writes.size(); ++i) {
                        const bool byPage = page && int(i) == row.byPage;
                        EXPECT_EQ(perform(row.writes[i], byPage ? ActionOrigin::Page : ActionOrigin::Program), 0)
                            << row.writes[i].toCString();
                    }
                    const bool expandedByTheLab = holder("DownloadDir") != home;
                    if (restart) {
                        // The next start: what is known of the files comes from the list alone.
                        programkeys::setHolder("DownloadDir", home);
                        jovTools::pagefiles::rereadPageTextFileList();
                        for (const jovString &read : row.readsBack)
                            EXPECT_EQ(perform(read), 0);
                    }
                    if (!row.reads.IsEmpty()) {
                        EXPECT_EQ(perform(jovString("action=setdh*dh=AaShown*value=") + row.reads), 0);
                        perform(jovString("action=runprocess*outputdh=AaProcess*cmd=touch ") + out + "/w-" + row.reads);
                    }
                    const bool split = QFileInfo::exists(out.toQString() + "/ADDED");
                    jovDataHolder *made = jovDataHolder::getDataHolder("AaOut", "", false);
                    if (page) {
                        EXPECT_EQ(holder("DownloadDir"), home);
                        EXPECT_FALSE(split);
                        if (row.reads.IsEmpty()) {
                            ASSERT_NE(made, nullptr);
                            EXPECT_TRUE(made->writtenByPage());
                        }
                    } else if (value == planted) {
                        // The lab's own tag expands with the lab's rights,
                        // as it is written or as it is read back.
                        EXPECT_TRUE(expandedByTheLab || holder("DownloadDir") != home);
                    } else {
                        EXPECT_EQ(split, !row.reads.IsEmpty());
                        if (row.reads.IsEmpty()) {
                            ASSERT_NE(made, nullptr);
                            EXPECT_FALSE(made->writtenByPage());
                        }
                    }
                }
            }
        }
    }
    testing::internal::GetCapturedStderr();
    // The list of files written from a page's text is one of the program's
    // secret files, kept from pages.
    jovTools::ApplicationSettings::installSecretFiles();
    EXPECT_TRUE(jovTools::pageaccess::isSecretFile(settingsFolder + "/folivant.settings.pagefiles"));

    jovDataHolder::sDataHolderFunctionEvaluator = nullptr;
    programkeys::setHolder("DownloadDir", "");
    jovDataHolder::clearDataHolderGroup("properties");
    jovTools::ApplicationSettings::clear();
    jovTools::ApplicationSettings::setFolderFunction(nullptr);
}

// A page's text in an event's value is the page's in the lab's listeners,
// whether the page broadcast it or the lab's broadcast took it in: it stays
// inside the lab's quotes and one argument of the lab's command, and the
// lab's copy of it is the page's. The lab's own values work as they did.
TEST_F(AppActionTest, APagesTextInAnEventStaysThePagesInTheLabsListeners)
{
    namespace programkeys = jovTools::programkeys;
    vornik::DataHolderFunctionEvaluator evaluator;
    jovDataHolder::sDataHolderFunctionEvaluator = &evaluator;
    const jovString out(inFolder("touched"));
    const jovString home(inFolder("home"));
    QDir().mkpath(out.toQString());
    QDir().mkpath(home.toQString());
    programkeys::setHolder("DownloadDir", home);
    const jovString planted = jovString("$$_JoinStrings{strings=") + inFolder("elsewhere") + "/moved,dh=DownloadDir}_$$";
    ConfiguredListener listener(
        (jovString("<Listener><ListenerEvent><EventName>AaNoteEvent</EventName>"
                   "<Action>action=runprocess*outputdh=AaProcess*cmd=touch \"")
         + out + "/note-ARG_VALUE[note]\"</Action>"
                 "<Action>action=runprocess*outputdh=AaProcess*cmd=touch " + out + "/plain-ARG_VALUE[note]</Action>"
                 "<Action>action=setdh*dh=AaCopy*value=ARG_VALUE[note]</Action>"
                 "<Action>action=setdh*quotestring=~*dh=AaQuoted*value=~Value: ARG_VALUE[note] * 2 = more~</Action>"
                 "<Action>action=setdh*quotestring='*dh=AaApos*value='VALUE_FOR_KEY(note)* appetite=1.5'</Action>"
                 "</ListenerEvent></Listener>")
            .toCString());
    const char *const labBroadcast = "action=broadcastmessage*eventid=AaNoteEvent*note=$$_AaNote_$$";
    const char *const inlineBroadcast = "action=broadcastmessage*eventid=AaNoteEvent::note=$$_AaNote_$$";
    struct Case {
        const char *what;
        bool page;
        jovString note;
        const char *broadcast;
        ActionOrigin origin;
        std::vector<const char *> made;
        std::vector<const char *> notMade;
    };
    const std::vector<Case> cases = {
        // A page's value in the lab's quoted command: the command is the page's, which starts no process.
        {"page, a quote mark, the lab's broadcast", true, jovString("x\" \"") + out + "/ARG-ADDED", labBroadcast,
         ActionOrigin::Program, {}, {"ARG-ADDED", "note-x", "plain-x"}},
        {"page, spaced, the lab's broadcast", true, jovString("a ") + out + "/ADDED", labBroadcast,
         ActionOrigin::Program, {}, {"ADDED", "note-a", "plain-a", "copy-a"}},
        {"page, the planted tag, the lab's broadcast", true, planted, labBroadcast, ActionOrigin::Program, {}, {}},
        {"page, one word, the lab's broadcast", true, "p1", labBroadcast, ActionOrigin::Program,
         {"plain-p1", "copy-p1"}, {"note-p1"}},
        {"page, a mark the lab's text names", true, "a~b'c", labBroadcast, ActionOrigin::Program,
         {"plain-a~b'c", "copy-a~b'c"}, {}},
        {"page, in the id's inline argument", true, "i1", inlineBroadcast, ActionOrigin::Program,
         {"plain-i1", "copy-i1"}, {}},
        {"page, the planted tag in the id's inline argument", true, planted, inlineBroadcast, ActionOrigin::Program,
         {}, {}},
        {"page, the page's broadcast", true, jovString("a ") + out + "/PAGE-ADDED", labBroadcast, ActionOrigin::Page,
         {}, {"PAGE-ADDED", "note-a", "plain-a", "copy-a"}},
        {"lab, spaced", false, jovString("c ") + out + "/LAB-ADDED", labBroadcast, ActionOrigin::Program,
         {"plain-c", "copy-c", "LAB-ADDED"}, {}},
        {"lab, one word", false, "l1", labBroadcast, ActionOrigin::Program, {"note-l1", "plain-l1", "copy-l1"}, {}},
        {"lab, a mark the lab's text names", false, "a~b'd", labBroadcast, ActionOrigin::Program,
         {"note-a~b'd", "plain-a~b'd", "copy-a~b'd"}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (const char *holderId : {"AaCopy", "AaQuoted", "AaApos", "AaShown"})
            jovDataHolder::setDataHolderValue(holderId, "", "");
        if (c.page) {
            const jovTools::pageaccess::PageScope page;
            jovDataHolder::setDataHolderValue("AaNote", c.note, "");
        } else {
            jovDataHolder::setDataHolderValue("AaNote", c.note, "");
        }
        perform(c.broadcast, c.origin);
        ActionManager::FlushAllQueues();
        // The lab's own reads of its copy.
        perform(jovString("action=runprocess*outputdh=AaProcess*cmd=touch ") + out + "/copy-$$_AaCopy_$$");
        EXPECT_EQ(perform("action=setdh*dh=AaShown*value=$$_AaCopy_$$"), 0);
        EXPECT_EQ(holder("DownloadDir"), home);
        jovDataHolder *copy = jovDataHolder::getDataHolder("AaCopy", "", false);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->writtenByPage(), c.page);
        if (c.note.Find('$') < 0) {
            const jovString note = jovString(c.broadcast) == inlineBroadcast ? c.note.ToLower() : c.note;
            EXPECT_EQ(holder("AaCopy"), note);
            EXPECT_EQ(holder("AaQuoted"), jovString("Value: ") + note + " * 2 = more");
            EXPECT_EQ(holder("AaApos"), note + "* appetite=1.5");
        }
        for (const char *name : c.made)
            EXPECT_TRUE(QFileInfo::exists(out.toQString() + "/" + name)) << name;
        for (const char *name : c.notMade)
            EXPECT_FALSE(QFileInfo::exists(out.toQString() + "/" + name)) << name;
    }
    jovDataHolder::sDataHolderFunctionEvaluator = nullptr;
    programkeys::setHolder("DownloadDir", "");
}

// A page's text that an event's id takes in is one name or value of it: it
// adds no argument of the event.
TEST_F(AppActionTest, APagesTextInAnEventIdAddsNoArgument)
{
    EventCatcher catcher;
    {
        const jovTools::pageaccess::PageScope page;
        jovDataHolder::setDataHolderValue("AaNote", "n::Text=x::other=y", "");
    }
    EXPECT_EQ(perform("action=broadcastmessage*eventid=AppActionProbe::Text=$$_AaNote_$$::more=m"), 0);
    ASSERT_EQ(catcher.events.size(), 1u);
    const ListenerEvent &event = catcher.events[0];
    EXPECT_EQ(event.getArgumentValueForKey("text"), jovString("n::text=x::other=y"));
    EXPECT_EQ(event.getArgumentValueForKey("more"), jovString("m"));
    EXPECT_FALSE(event.hasArgument("other"));
    EXPECT_TRUE(event.isPageText("text"));
    EXPECT_FALSE(event.isPageText("more"));
}

// A page's text waiting in queued actions is kept once for an action and the
// passes and copies that carry it: the lab's loop and the page's own loop
// over a page's 4 MiB value, and a listener's queued action for each of many
// events carrying one, hold little beside it. What waits is bounded: an
// action past the bound is refused, the run of refusals is told once, naming
// the first and the bound, and the program goes on. With a small value every
// pass runs, in order, with its own value.
TEST_F(AppActionTest, QueuedRoadsOfAPagesValueHoldItOnceWithinTheLimit)
{
    // "setdh" as it is, recording what each pass set (of a long value its
    // length and its end).
    const vornik::Command::Handler setdh = vornik::Commands::find("setdh")->handler;
    std::vector<QByteArray> set;
    manager->getPerformerForName("setdh")->registerHandler("setdh", [&](Action *action) {
        const int result = setdh(action);
        const QByteArray value = jovDataHolder::getDataHolder("AaRoadSet", "", false)->getData().toByteArray();
        set.push_back(value.size() <= 64 ? value : QByteArray::number(value.size()) + ":" + value.right(16));
        return result;
    });
    ConfiguredListener listener("<Listener><ListenerEvent><EventName>AaRoadEvent</EventName><Action>action=setdh"
                                "*dh=AaRoadSet*value=ARG_VALUE[note]-ARG_VALUE[n]*queue=true</Action>"
                                "</ListenerEvent></Listener>");
    const jovString loop("action=loop*loopmin=0*loopmax=999*loopaction=setdh*dh=AaRoadSet"
                         "*value=$$_AaRoadValue_$$-LOOP_VAL*queue=true");
    const struct Road
    {
        const char *what;
        int passes;
        // A page's long value in every pass takes what waits past its bound.
        bool pastTheBound;
        std::function<void()> setGoing;
    } roads[] = {
        {"the lab's loop", 1000, false, [&] { perform(loop); }},
        {"the page's own loop", 1000, false, [&] { perform(loop, ActionOrigin::Page); }},
        {"a listener's action for each event", 300, true,
         [&] {
             for (int n = 0; n < 300; ++n)
                 perform(jovString("action=broadcastmessage*eventid=AaRoadEvent*note=$$_AaRoadValue_$$*n=")
                         + jovString::stringFromInt(n));
         }},
    };
    const std::string refusal = ": setdh: the actions waiting in queues and the events waiting for listeners may hold "
                                "at most 256 MiB together";
    for (const bool big : {false, true}) {
        // As long as an expansion's text may be (4 MiB), less room for the pass's number.
        const QByteArray value = big ? QByteArray(4 * 1024 * 1024 - 64, 'w') : QByteArray("small");
        {
            const jovTools::pageaccess::PageScope page;
            jovDataHolder::setDataHolderValue("AaRoadValue", jovString(value), "");
        }
        for (const Road &road : roads) {
            SCOPED_TRACE(std::string(road.what) + (big ? ", 4 MiB" : ", small"));
            set.clear();
            const long long heldBefore = jovTools::waitingwork::held();
            const testsupport::PeakMemory peak;
            testing::internal::CaptureStderr();
            road.setGoing();
            ActionManager::FlushAllQueues();
            const std::string told = testing::internal::GetCapturedStderr();
            const long growth = peak.growthKiB();
            EXPECT_GE(growth, 0);
            EXPECT_LT(growth, 1024 * 1024L) << testsupport::PeakMemory::what();
            // Each pass ran with its own value, in order, or was refused; the
            // run of refusals is told once, not pass by pass.
            int toldLines = 0;
            for (size_t at = told.find(refusal); at != std::string::npos; at = told.find(refusal, at + 1))
                ++toldLines;
            const int refused = road.passes - int(set.size());
            EXPECT_EQ(refused > 0, big && road.pastTheBound) << told.substr(0, 400);
            EXPECT_EQ(toldLines, refused > 0 ? 1 : 0) << told.substr(0, 400);
            for (size_t i = 0; i < set.size(); ++i) {
                const QByteArray expected = value + "-" + QByteArray::number(int(i));
                ASSERT_TRUE(set[i]
                            == (big ? QByteArray::number(expected.size()) + ":" + expected.right(16) : expected))
                    << i << ": " << set[i].toStdString();
            }
            EXPECT_EQ(jovTools::waitingwork::held(), heldBefore);
        }
    }
    // The program goes on: a later action waits and runs.
    EXPECT_EQ(perform("action=setdh*dh=AaRoadAfter*value=after*queue=true"), int(ActionManager::Held));
    ActionManager::FlushAllQueues();
    EXPECT_EQ(holder("AaRoadAfter"), jovString("after"));
}

// A tag naming a page's text in an action's table names it for that action
// alone: the same words in a text a page or the lab gives, performed at once
// or waiting beside it, and in a holder a page wrote that the action itself
// reads, give nothing.
TEST_F(AppActionTest, APagesTextInAnActionsTableIsNamedByThatActionAlone)
{
    ConfiguredListener listener("<Listener><ListenerEvent><EventName>AaForgeEvent</EventName><Action>action=setdh"
                                "*dh=AaForged*value=ARG_VALUE[note]$$_AaPlanted_$$*queue=true</Action>"
                                "</ListenerEvent></Listener>");
    {
        const jovTools::pageaccess::PageScope page;
        jovDataHolder::setDataHolderValue("AaForgeNote", "secret", "");
        jovDataHolder::setDataHolderValue("AaPlanted", "", "");
    }
    perform("action=broadcastmessage*eventid=AaForgeEvent*note=$$_AaForgeNote_$$");
    ASSERT_EQ(manager->getOwnQueue()->size(), 1);
    // The tag as the waiting action's text holds it.
    const std::string text = manager->getOwnQueue()->actionAt(0)->toString().toCString();
    const size_t at = text.find("$$_PageTexts::");
    ASSERT_NE(at, std::string::npos) << text;
    const jovString tag(text.substr(at, text.find("_$$", at) + 3 - at).c_str());
    {
        const jovTools::pageaccess::PageScope page;
        jovDataHolder::setDataHolderValue("AaPlanted", tag, "");
    }
    const struct {
        const char *holder;
        ActionOrigin origin;
        const char *more;
    } others[] = {
        {"AaByPage", ActionOrigin::Page, ""},
        {"AaByLab", ActionOrigin::Program, ""},
        {"AaByPageLater", ActionOrigin::Page, "*queue=true"},
        {"AaByLabLater", ActionOrigin::Program, "*queue=true"},
    };
    for (const auto &other : others)
        perform(jovString("action=setdh*dh=") + other.holder + "*value=(" + tag + ")" + other.more, other.origin);
    ActionManager::FlushAllQueues();
    EXPECT_EQ(holder("AaForged"), jovString("secret"));
    for (const auto &other : others)
        EXPECT_EQ(holder(other.holder), jovString("()")) << other.holder;
}

// An action kept for later (queued) performs with exactly the values it was
// given, however many other actions are given a page's values before it
// runs: a loop over a page's list, and a listener for each of many events.
// A page's value still goes in as the page's.
TEST_F(AppActionTest, QueuedActionsKeepTheValuesTheyWereGiven)
{
    namespace programkeys = jovTools::programkeys;
    vornik::DataHolderFunctionEvaluator evaluator;
    jovDataHolder::sDataHolderFunctionEvaluator = &evaluator;
    const jovString out(inFolder("queued"));
    const jovString home(inFolder("home"));
    QDir().mkpath(out.toQString());
    QDir().mkpath(home.toQString());
    programkeys::setHolder("DownloadDir", home);
    const auto pagesHolder = [](const char *id, const jovString &value) {
        const jovTools::pageaccess::PageScope page;
        jovDataHolder::setDataHolderValue(id, value, "");
    };
    const auto listOf = [](int count, const char *prefix, const char *open, const char *close, const char *delim) {
        jovString list;
        for (int i = 0; i < count; ++i)
            list += jovString(i ? delim : "") + open + prefix + jovString::stringFromInt(i) + close;
        return list;
    };

    // A loop over a page's list, each value appended by a queued action.
    for (const int count : {300, 10000}) {
        SCOPED_TRACE(count);
        const jovString file = out + "/loop" + jovString::stringFromInt(count) + ".txt";
        pagesHolder("AaList", listOf(count, "v", "", "", ";"));
        // Queued itself too: the loop runs, and its actions then, when the queue is flushed.
        perform(jovString("action=loop*loopvals=$$_AaList_$$*loopdelim=;*loopaction=textfile*path=") + file
                + "*appendtext=[LOOP_VAL]*queue=true");
        ActionManager::FlushAllQueues();
        const QByteArray written = readFile(file.toQString());
        EXPECT_TRUE(written == listOf(count, "v", "[", "]", "").toByteArray()) << written.left(80).toStdString();
        EXPECT_EQ(perform(jovString("action=textfile*readdh=AaOut*path=") + file), 0);
        EXPECT_TRUE(jovDataHolder::getDataHolder("AaOut", "", false)->writtenByPage());
    }

    // A listener whose queued action appends each event's value.
    const jovString eventsFile = out + "/events.txt";
    ConfiguredListener listener((jovString("<Listener><ListenerEvent><EventName>AaQueuedEvent</EventName>"
                                           "<Action>action=textfile*path=")
                                 + eventsFile
                                 + "*appendtext=(ARG_VALUE[note])*queue=true</Action></ListenerEvent></Listener>")
                                    .toCString());
    for (int i = 0; i < 300; ++i) {
        pagesHolder("AaNote", jovString("e") + jovString::stringFromInt(i));
        perform("action=broadcastmessage*eventid=AaQueuedEvent*note=$$_AaNote_$$");
    }
    ActionManager::FlushAllQueues();
    EXPECT_TRUE(readFile(eventsFile.toQString()) == listOf(300, "e", "(", ")", "").toByteArray());

    // A page's planted tag and spaced value, queued both ways: no tag
    // expanded with the lab's rights, no argument added.
    const jovString planted = jovString("$$_JoinStrings{strings=") + inFolder("elsewhere") + "/moved,dh=DownloadDir}_$$";
    const jovString spaced = jovString("a ") + out + "/ADDED";
    ConfiguredListener runner((jovString("<Listener><ListenerEvent><EventName>AaQueuedRun</EventName>"
                                         "<Action>action=runprocess*outputdh=AaProcess*queue=true*cmd=touch ")
                               + out + "/e-ARG_VALUE[note]</Action></ListenerEvent></Listener>")
                                  .toCString());
    pagesHolder("AaList", planted + ";" + spaced + ";p1");
    perform(jovString("action=loop*loopvals=$$_AaList_$$*loopdelim=;*loopaction=runprocess*outputdh=AaProcess"
                      "*queue=true*cmd=touch ")
            + out + "/w-LOOP_VAL");
    for (const jovString &value : {planted, spaced, jovString("p1")}) {
        pagesHolder("AaNote", value);
        perform("action=broadcastmessage*eventid=AaQueuedRun*note=$$_AaNote_$$");
    }
    ActionManager::FlushAllQueues();
    EXPECT_EQ(holder("DownloadDir"), home);
    EXPECT_FALSE(QFileInfo::exists(out.toQString() + "/ADDED"));
    // A page's one-word value goes in as it always did.
    EXPECT_TRUE(QFileInfo::exists(out.toQString() + "/w-p1"));
    EXPECT_TRUE(QFileInfo::exists(out.toQString() + "/e-p1"));

    jovDataHolder::sDataHolderFunctionEvaluator = nullptr;
    programkeys::setHolder("DownloadDir", "");
}

// A page's text in the name of the lab's broadcast is part of the name: the
// name is split once, where the lab's own words say, so a "::" the page's
// text holds gives no argument to the lab's listeners, and no process starts
// on it. The lab's own "::", written or from the lab's own holder, still
// give arguments.
TEST_F(AppActionTest, APagesTextInTheNameOfTheLabsBroadcastAddsNoArgument)
{
    namespace programkeys = jovTools::programkeys;
    vornik::DataHolderFunctionEvaluator evaluator;
    jovDataHolder::sDataHolderFunctionEvaluator = &evaluator;
    // In lower case, as a name the broadcaster splits reaches the listener.
    const jovString out(QDir::tempPath() + "/vornik-named-" + QString::number(qint64(getpid())));
    const jovString home(inFolder("home"));
    QDir().mkpath(out.toQString());
    QDir().mkpath(home.toQString());
    programkeys::setHolder("DownloadDir", home);
    const jovString listenerXml = jovString("<Listener>")
                                  + "<ListenerEvent><EventName>DoneX</EventName><Action>action=runprocess*cmd=touch "
                                  + out + "/site-ARG_VALUE[site]</Action></ListenerEvent>"
                                  + "<ListenerEvent><EventName>Done</EventName><Action>action=runprocess*cmd=touch "
                                  + out + "/done-ARG_VALUE[site]</Action></ListenerEvent></Listener>";
    ConfiguredListener listener(listenerXml.toCString());
    EventCatcher catcher;
    const jovString planted = jovString("$$_JoinStrings{strings=") + inFolder("elsewhere") + "/moved,dh=DownloadDir}_$$";
    struct Case {
        const char *what;
        bool page;
        jovString note;
        const char *broadcast;
        std::vector<const char *> made;
    };
    const std::vector<Case> cases = {
        {"page, spaced", true, jovString("x::site=a ") + out + "/added", "action=broadcastmessage*eventid=Done$$_AaNote_$$", {}},
        {"page, the planted tag", true, jovString("x::site=") + planted, "action=broadcastmessage*eventid=Done$$_AaNote_$$", {}},
        {"page, after the lab's own argument", true, jovString("b::site=a ") + out + "/added",
         "action=broadcastmessage*eventid=Done::site=$$_AaNote_$$", {}},
        {"page, into the probe's name", true, "::site=p", "action=broadcastmessage*eventid=AppActionProbe$$_AaNote_$$", {}},
        {"lab, written", false, "", "action=broadcastmessage*eventid=Done::site=a", {"done-a"}},
        {"lab, from the lab's holder", false, "x::site=l", "action=broadcastmessage*eventid=Done$$_AaNote_$$", {"site-l"}},
        {"lab, into the probe's name", false, "::site=q", "action=broadcastmessage*eventid=AppActionProbe$$_AaNote_$$", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(out.toQString()).removeRecursively();
        QDir().mkpath(out.toQString());
        catcher.events.clear();
        if (c.page) {
            const jovTools::pageaccess::PageScope page;
            jovDataHolder::setDataHolderValue("AaNote", c.note, "");
        } else {
            jovDataHolder::setDataHolderValue("AaNote", c.note, "");
        }
        EXPECT_EQ(perform(c.broadcast), 0);
        ActionManager::FlushAllQueues();
        EXPECT_EQ(holder("DownloadDir"), home);
        std::vector<std::string> made;
        for (const QString &name : QDir(out.toQString()).entryList(QDir::Files))
            made.push_back(name.toStdString());
        EXPECT_EQ(made, std::vector<std::string>(c.made.begin(), c.made.end()));
        // The probe's own name takes the text in: a page's "::" stays in it.
        if (jovString(c.broadcast).Contains("AppActionProbe")) {
            if (c.page) {
                EXPECT_TRUE(catcher.events.empty());
            } else {
                ASSERT_EQ(catcher.events.size(), 1u);
                EXPECT_EQ(catcher.events[0].getArgumentValueForKey("site"), jovString("q"));
            }
        }
    }
    QDir(out.toQString()).removeRecursively();
    jovDataHolder::sDataHolderFunctionEvaluator = nullptr;
    programkeys::setHolder("DownloadDir", "");
}

// A value the program builds into "setdh" is stored as it was, in the text
// form and the link form alike: it adds no argument, names no action, and a
// tag it holds is never expanded with the program's rights.
TEST_F(AppActionTest, AValueBuiltIntoSetdhIsStoredAsItWas)
{
    jovDataHolder::setDataHolderValue("AaSecret", "secret", "");
    const char *const values[] = {
        "X*action=setdh*dh=Injected*value=yes",
        "X&dh=Injected?value=yes",
        "a%2Ab+c %26 d",
        "__QM__x__AMP__",
        "NUM[1+2] BOOL[1 > 0]",
        "EMPTY_STR SPACE_STR QUOTE_STR",
        "say \"hi\" \\ [x]",
        "line\nnext\ttab",
        "ASTERISK_CHAR UNDERSCORE_CHAR PERCENT_CHAR PLUS_CHAR",
        "NULL_MODEL a_$b $_c __ x_Cy_STR",
        "replacechars=true*quotestring=|",
        " Pond ",
        " \t\r\v\fPond\n ",
    };
    for (const bool linkForm : {false, true}) {
        for (const char *value : values) {
            SCOPED_TRACE(std::string(value) + (linkForm ? " (link form)" : ""));
            jovDataHolder::setDataHolderValue("AaOut", "", "");
            ActionManager::PerformAction(vornik::ActionText("setdh").arg("dh", "AaOut").arg("value", value), nullptr,
                                         linkForm, ActionOrigin::Program);
            EXPECT_EQ(holder("AaOut"), jovString(value));
            EXPECT_EQ(holder("Injected"), jovString());
        }
        // A tag stays text: it reads the same, and is never the holder's value.
        jovDataHolder::setDataHolderValue("AaOut", "", "");
        ActionManager::PerformAction(vornik::ActionText("setdh").arg("dh", "AaOut").arg("value", "$$_AaSecret_$$"),
                                     nullptr, linkForm, ActionOrigin::Program);
        EXPECT_EQ(holder("AaOut"), jovDataHolder::inertText("$$_AaSecret_$$"));
        EXPECT_EQ(jovDataHolder::replaceDataTagsWithData(holder("AaOut")), holder("AaOut"));
    }
}

// Which folders are the lab module folders comes from the program: a data
// holder names none, and the temporary "labs" folder, which every user's
// temporary folder may hold, counts only while it is the user's own.
TEST_F(AppActionTest, ModuleFoldersComeFromTheProgram)
{
    host.baseDir = jovString(inFolder("base"));
    host.tempDir = jovString(inFolder("temp"));
    QDir().mkpath(inFolder("elsewhere"));
    jovDataHolder::setDataHolderValue("DownloadDir", jovString(inFolder("elsewhere")), "");
    const QString labs = inFolder("temp/labs");
    const QFileDevice::Permissions own = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    const jovString fixed[] = {host.baseDir + "/labs", host.saveDir + "/labs"};
    struct Case {
        const char *what;
        std::function<void()> make;
        bool temporaryCounts;
    };
    const Case cases[] = {
        {"missing", [] {}, false},
        {"the user's own", [&] { ASSERT_TRUE(jovTools::jovFileUtils::createOwnPrivateFolder(jovString(labs))); }, true},
        {"open to others",
         [&] {
             QDir().mkpath(labs);
             QFile::setPermissions(labs, own | QFileDevice::ReadOther | QFileDevice::ExeOther);
         },
         false},
        {"a link to a folder of the user's own",
         [&] {
             ASSERT_TRUE(jovTools::jovFileUtils::createOwnPrivateFolder(jovString(inFolder("home-labs"))));
             ASSERT_TRUE(QFile::link(inFolder("home-labs"), labs));
         },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(labs);
        QDir(labs).removeRecursively();
        QDir().mkpath(inFolder("temp"));
        c.make();
        std::vector<jovString> expected(std::begin(fixed), std::end(fixed));
        if (c.temporaryCounts)
            expected.push_back(jovString(labs));
        EXPECT_EQ(vornik::appactions::moduleFolders(), expected);
    }
    // Made for the user alone, and a folder of the user's is closed to others.
    QFile::remove(labs);
    ASSERT_TRUE(QDir().mkpath(labs));
    ASSERT_TRUE(QFile::setPermissions(labs, own | QFileDevice::ReadOther | QFileDevice::ExeOther));
    EXPECT_TRUE(jovTools::jovFileUtils::createOwnPrivateFolder(jovString(labs)));
    EXPECT_EQ(QFile::permissions(labs) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QDir(labs).removeRecursively();
    ASSERT_TRUE(QFile::link(inFolder("home-labs"), labs));
    EXPECT_FALSE(jovTools::jovFileUtils::createOwnPrivateFolder(jovString(labs)));
}

// A field of the lab window as a data holder: written, it performs its
// action as the window's controls do.
class ActingField : public jovTools::jovDataHolder
{
public:
    ActingField(const char *id, const QString &action) : jovTools::jovDataHolder(id, "", false), mAction(action) {}
    jovString getData() override { return mValue; }
    void setData(jovString data) override
    {
        mValue = data;
        ActionManager::PerformAction(jovString(mAction) + "/" + data, nullptr, false, ActionOrigin::View);
    }

private:
    QString mAction;
    jovString mValue;
};

// What a page sets going through another action (a script it wrote into the
// save folder, a lab's combo action, a loop, a listener its broadcast wakes,
// a field it writes, a queued action) is still the page's doing, and so is a
// script it registered when the lab's controls start it later, or a script
// file it left in the save folder that the lab's controls run; from the
// lab's own controls the same actions do what they always did, a script of
// the lab's own folders included.
TEST_F(AppActionTest, ActionsAPageSetsGoingKeepThePageRules)
{
    const QString outside = inFolder("outside");
    QDir().mkpath(outside);
    const jovString out(outside);
    // Scripts a page may write: they lie in the save folder.
    writeFile(host.saveDir.toQString() + "/start.xml",
              ("<Script><Id>AaPageStart</Id><Argument>n</Argument><Action>action=runprocess*cmd=touch " + outside
               + "/#n#</Action></Script>")
                  .toUtf8());
    writeFile(host.saveDir.toQString() + "/write.xml",
              ("<Script><Id>AaPageWrite</Id><Argument>n</Argument><Action>action=textfile*path=" + outside
               + "/#n#*writetext=x</Action></Script>")
                  .toUtf8());
    std::unique_ptr<jovTools::jovXMLElement> lab(jovTools::jovXMLElement::createFromString(
        "<Lab><ComboAction><Id>AaTouch</Id><Argument>n</Argument><Action>action=runprocess*cmd=touch "
            + out + "/#n#</Action></ComboAction></Lab>",
        false, true));
    jovTools::jovComboAction::loadComboActions(lab.get());
    ConfiguredListener listener(("<Listener><ListenerEvent><EventName>AaPageWoke</EventName><Action>"
                                 "action=runprocess*cmd=touch " + outside + "/ValueForKey(n)</Action>"
                                 "</ListenerEvent></Listener>")
                                    .toUtf8()
                                    .constData());
    ActingField field("AaPageField", "action=runprocess*cmd=touch " + outside);

    struct Case {
        const char *name; // the file outside that the actions would make
        jovString action;
    };
    const std::vector<Case> cases = {
        {"script-start", jovString("action=runscriptfromfile*noalerts=true*file=") + host.saveDir + "/start.xml*n=script-start"},
        {"script-write", jovString("action=runscriptfromfile*noalerts=true*file=") + host.saveDir + "/write.xml*n=script-write"},
        {"combo", "action=comboaction*id=AaTouch*n=combo"},
        {"loop", jovString("action=loop*loopaction=runprocess*loopvals=loop*cmd=touch ") + out + "/LOOP_VAL"},
        {"listener", "action=broadcastmessage*eventid=AaPageWoke*n=listener"},
        {"field", "action=setdh*dh=AaPageField*value=field"},
        {"queued", jovString("action=runprocess*queue=true*cmd=touch ") + out + "/queued"},
    };
    testing::internal::CaptureStderr();
    for (const Case &c : cases) {
        perform(c.action, ActionOrigin::Page);
        ActionManager::FlushAllQueues();
        EXPECT_FALSE(QFileInfo::exists(outside + "/" + c.name)) << c.action.toCString();
    }
    // What the page left registered is still the page's when the lab's
    // controls start it later.
    for (const char *id : {"AaPageStart", "AaPageWrite"}) {
        perform(jovString("action=comboaction*id=") + id + "*n=later-" + id, ActionOrigin::View);
        ActionManager::FlushAllQueues();
        EXPECT_FALSE(QFileInfo::exists(outside + "/later-" + id)) << id;
    }
    // A script file in the save folder is the page's also when a button of
    // the lab window runs it.
    jovTools::jovComboAction::deleteComboActions(0);
    jovTools::jovComboAction::loadComboActions(lab.get());
    for (const char *name : {"script-start", "script-write"}) {
        for (const char *prefix : {"", "file://"}) {
            perform(jovString("action=runscriptfromfile*noalerts=true*file=") + prefix + host.saveDir + "/"
                        + (name == std::string("script-start") ? "start.xml" : "write.xml") + "*n=lab-" + name,
                    ActionOrigin::View);
            ActionManager::FlushAllQueues();
            EXPECT_FALSE(QFileInfo::exists(outside + "/lab-" + name)) << prefix << name;
        }
    }
    const std::string lines = testing::internal::GetCapturedStderr();
    EXPECT_NE(lines.find("Action refused (page): runprocess"), std::string::npos) << lines;
    EXPECT_NE(lines.find("Action refused (page): textfile"), std::string::npos) << lines;

    // The same from a button of the lab window, the scripts read from a
    // folder of the lab's own.
    jovTools::jovComboAction::deleteComboActions(0);
    jovTools::jovComboAction::loadComboActions(lab.get());
    const QString labFolder = inFolder("labfiles");
    QDir().mkpath(labFolder);
    for (const char *name : {"start.xml", "write.xml"})
        ASSERT_TRUE(QFile::copy(host.saveDir.toQString() + "/" + name, labFolder + "/" + name));
    for (Case c : cases) {
        c.action.Replace(host.saveDir, jovString(labFolder));
        perform(c.action, ActionOrigin::View);
        ActionManager::FlushAllQueues();
        EXPECT_TRUE(QFileInfo::exists(outside + "/" + c.name)) << c.action.toCString();
    }
    jovTools::jovComboAction::deleteComboActions(0);
}

// A script a page writes names the files its output logs go to: they are
// files the page writes, so only where a page writes files; run by the lab's
// controls later, it writes nowhere else either.
TEST_F(AppActionTest, APageScriptsOutputLogsGoWherePagesWrite)
{
    vornik::TableDataFormatter::installInApplication();
    const QString outside = inFolder("outside");
    QDir().mkpath(outside);
    QDir().mkpath(host.saveDir.toQString() + "/labs/marsh");
    const TestSecretFiles secrets(jovString(outside), host.saveDir);
    struct Case {
        const char *id;
        QString folder; // where the log would go
        bool written;
    };
    const std::vector<Case> cases = {
        {"AaLogOutside", outside, false},
        {"AaLogModule", host.saveDir.toQString() + "/labs/marsh", false},
        {"AaLogSecret", host.saveDir.toQString() + "/course", false},
        {"AaLogSaved", host.saveDir.toQString() + "/notes", true},
    };
    testing::internal::CaptureStderr();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        QDir().mkpath(c.folder);
        const QString script = host.saveDir.toQString() + "/" + c.id + ".xml";
        writeFile(script, QString("<Script><Id>%1</Id><OutputLog><Id>%1-log</Id><OutputFile>%2/run.txt</OutputFile>"
                                  "<DataSources><DataHolder><Id>AaLogValue</Id></DataHolder></DataSources></OutputLog>"
                                  "<Action>action=broadcastmessage*eventid=AaLogStep</Action></Script>")
                              .arg(c.id, c.folder)
                              .toUtf8());
        perform(jovString("action=runscriptfromfile*noalerts=true*file=") + jovString(script), ActionOrigin::Page);
        ActionManager::FlushAllQueues();
        perform(jovString("action=comboaction*id=") + c.id, ActionOrigin::View);
        ActionManager::FlushAllQueues();
        EXPECT_EQ(QDir(c.folder).entryList({"run*"}, QDir::Files).isEmpty(), !c.written);
    }
    const std::string lines = testing::internal::GetCapturedStderr();
    EXPECT_NE(lines.find("Action refused (page): runscriptfromfile: a page may change files only inside the save "
                         "folder: " + outside.toStdString() + "/run.txt"),
              std::string::npos)
        << lines;
    jovTools::jovComboAction::deleteComboActions(0);
}

// Judging where a page writes changes nothing: a script of a page refused
// at its third output file leaves the files its first two name as they were.
TEST_F(AppActionTest, JudgingAPagesWritesChangesNothing)
{
    vornik::TableDataFormatter::installInApplication();
    const QString outside = inFolder("outside");
    QDir().mkpath(outside);
    QDir().mkpath(host.saveDir.toQString() + "/labs/marsh");
    const QString bin = host.saveDir.toQString() + "/bin";
    const QFileDevice::Permissions runs = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                          | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                          | QFileDevice::ExeOther;
    const struct {
        const char *id;
        QString third; // refused
    } cases[] = {
        {"AaJudgedOutside", outside + "/three.txt"},
        {"AaJudgedModule", host.saveDir.toQString() + "/labs/marsh/three.txt"},
    };
    testing::internal::CaptureStderr();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        QString logs;
        const QString targets[] = {bin + "/one", bin + "/two", c.third};
        for (int i = 0; i < 3; ++i) {
            writeFile(targets[i], "#!/bin/sh\ntrue\n");
            ASSERT_TRUE(QFile::setPermissions(targets[i], runs));
            logs += QString("<OutputLog><Id>%1-%2</Id><OutputFile>%3</OutputFile><DataSources><DataHolder>"
                            "<Id>AaLogValue</Id></DataHolder></DataSources></OutputLog>")
                        .arg(c.id)
                        .arg(i)
                        .arg(targets[i]);
        }
        const QString script = host.saveDir.toQString() + "/" + c.id + ".xml";
        writeFile(script, QString("<Script><Id>%1</Id>%2<Action>action=broadcastmessage*eventid=AaLogStep</Action>"
                                  "</Script>")
                              .arg(c.id, logs)
                              .toUtf8());
        EXPECT_EQ(perform(jovString("action=runscriptfromfile*noalerts=true*file=") + jovString(script),
                          ActionOrigin::Page),
                  1);
        ActionManager::FlushAllQueues();
        for (const QString &target : targets) {
            const QFileDevice::Permissions execute = QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
            EXPECT_EQ(QFile::permissions(target) & execute, execute) << target.toStdString();
            EXPECT_EQ(readFile(target), QByteArray("#!/bin/sh\ntrue\n")) << target.toStdString();
        }
    }
    testing::internal::GetCapturedStderr();
    jovTools::jovComboAction::deleteComboActions(0);
}

TEST(AppActionPaths, InsideFoldersAfterResolving)
{
    QTemporaryDir dir;
    const jovString root(dir.path());
    QDir().mkpath(dir.path() + "/save/a");
    const std::vector<jovString> folders{root + "/save"};
    struct Case {
        jovString path;
        bool inside;
    };
    const Case cases[] = {
        {root + "/save/a", true},
        {root + "/save/new/deeper/file.txt", true},
        {root + "/save/./a/../b", true},
        {root + "/save", false},
        {root + "/save/", false},
        {root + "/save/../x", false},
        {root + "/saveother/x", false},
        {"relative/path", false},
        {"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(vornik::appactions::pathInsideFolders(c.path, folders), c.inside) << c.path.toCString();
}

TEST(AppActionEscapes, CharactersBecomeEscapeWords)
{
    EXPECT_EQ(vornik::appactions::encodeEscapeWords("a*b&c?d\ne\tf"),
              jovString("aASTERISK_CHARbAMP_CHARcQUESTION_CHARdNEWLINE_CHAReTAB_CHARf"));
    EXPECT_EQ(Action::decodeEscapeWords(vornik::appactions::encodeEscapeWords("x*y=z")), jovString("x*y=z"));
}

} // namespace
