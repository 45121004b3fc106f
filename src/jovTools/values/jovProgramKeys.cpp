#include "jovTools/values/jovProgramKeys.h"

#include "jovTools/files/ApplicationSettings.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/values/jovPageAccess.h"
#include "jovTools/values/jovProperty.h"

#include <QHash>

#include <cstdio>
#include <mutex>

namespace jovTools {
namespace programkeys {

namespace {

const Pages Open = Pages::Open;
const Pages ReadOnly = Pages::ReadOnly;
const Pages Secret = Pages::Secret;

// Every key the program reads, and the ones it keeps for labs to read that
// say where it is and which folders it uses. Rules for the names:
// - A key is matched in any letter case, in any group, and with a property
//   extension: a row "dev.mode" also stands for "dev.mode.mac", which the
//   property lookup asks before "dev.mode".
// - A name computed by the program is declared by a pattern: "*" stands for
//   any characters ("*.ConnectionStyle": one key per box-and-arrow diagram).
// - The three server keys are not stored: the lookup takes them from the
//   entry of "server.environment.list" that "server.id" names; pages may set
//   none of the three nor the two it takes them from.
// - Names that labs give (a lab's data holders, the holders an action names)
//   are no rows: those are the lab's and its pages'.
// A page may set a key only when it is in no row or its row is open; open
// are only the values the program shares with pages by design: the answers
// of prompts and access menus, graph audio, a diagram's arrow style, the
// quit cancellation a page's listener may set, and the course context
// macros pages set for their server calls.
const std::vector<Key> kTable = {
    // How the program runs.
    {"dev.mode", "false", ReadOnly,
     "development mode: the Dev menu, the action log, alerts on content faults, and the page inspector served on "
     "127.0.0.1:9797 to every account of the machine"},
    {"startup.lab", "folivant_startup", ReadOnly, "the lab module loaded at start"},
    {"default.user", "false", ReadOnly, "run the base folder's labs as they stand, as the default user"},
    {"scene.based", "false", ReadOnly, "labs enter scenes instead of performing their interface actions at load"},
    {"reload.exp.warning", "false", ReadOnly, "ask before reloading the current experiment"},
    {"timeout.minutes", "", ReadOnly, "idle minutes before \"IdleTimeout\" is broadcast; absent: never"},
    {"app.name", "", ReadOnly, "the program's name in titles and messages; unset: the lab's FrameTitle, \"Vornik\""},
    {"splash.image", "", ReadOnly, "the splash picture"},
    {"splash.image.startup", "", ReadOnly, "the splash picture while the start lab loads"},
    {"disable.startup.runtime.copy", "false", ReadOnly, "never copy the base folder's labs to the user folder"},
    {"disable.runtime.reinitialization", "false", ReadOnly, "\"reinitializeapplication\" does nothing"},
    {"disable.queue.deletion", "false", ReadOnly, "keep retired action queues"},
    {"enable.updates", "false", ReadOnly, "check for program updates"},
    {"SUFeedURL", "", ReadOnly, "the program update feed"},
    {"folivant.build", "false", ReadOnly, "the program's folivant form: the user folder is named Folivant"},
    {"folivant.downloadtoappdir", "false", ReadOnly, "the user folder lies in the base folder"},
    {"academic.year", "", ReadOnly, "the user folder is named by this year"},
    {"CalculatorProgram", "galculator", ReadOnly, "the program \"opencalculator\" starts"},
    {"ruzozurizu.template.path", "common/templates/RuzoZUrizu.xml", ReadOnly,
     "the breeding tool's template, below the labs folders"},
    {"html.rendering.engine", "", ReadOnly, "\"webengine\": page views on the web engine"},
    {"deferred.callback.single.arg", "false", ReadOnly, "bridge replies carry no answer properties"},
    // The window and its controls.
    {"fullscreen", "false", ReadOnly, "the main panel fills the screen"},
    {"mainframe.statusbar", "false", ReadOnly, "the main window shows its status bar"},
    {"confirm.reset", "false", ReadOnly, "ask before a model resets"},
    {"font.warnings", "false", ReadOnly, "alert on fonts without an exact match"},
    {"SliderCss", "", ReadOnly, "the style sheet of sliders"},
    {"ComboBoxCss", "", ReadOnly, "the style sheet of drop-down choice buttons"},
    {"MouseX", "", ReadOnly, "the last mouse position in a view, across"},
    {"MouseY", "", ReadOnly, "the last mouse position in a view, down"},
    // Sound, speech and access.
    {"sound.off", "false", ReadOnly, "no lab sounds"},
    {"speech.enabled", "false", ReadOnly, "texts are read aloud"},
    {"accessible.enabled", "false", ReadOnly, "spoken access menus for prompts and alerts, texts read aloud"},
    {"accessible.autospeak", "false", ReadOnly, "an instruction page is read aloud as it shows"},
    {"audible.menu", "false", ReadOnly, "the \"Audible\" menu of audible graphs"},
    {"audible.enabled", "false", Open, "graph audio on (the Audible menu's \"Audio Enabled\")"},
    {"AccessMenuResult", "", Open, "the value of the last access menu choice"},
    {"PROMPT_USER_RESPONSE", "", Open, "the answer of the last prompt"},
    {"*.ConnectionStyle", "", Open, "a box-and-arrow diagram's current arrow style"},
    {"CancelQuitEvent", "false", Open, "set true while \"AboutToQuit\" is broadcast, it keeps the program open"},
    // The current lab and the folders (the program sets them).
    {"CurrentLab", "", ReadOnly, "the lab module loaded"},
    {"CurrentModule", "", ReadOnly, "the lab module loaded"},
    {"CurrentExperiment", "", ReadOnly, "the experiment loaded"},
    {"BaseDir", "", ReadOnly, "the base folder"},
    {"LabsCommonPath", "", ReadOnly, "the base folder's labs/common"},
    {"DownloadDir", "", ReadOnly, "the user folder"},
    {"FileUrlPrefix", "", ReadOnly, "what makes a path a file address (the program sets \"file://\")"},
    {"CurrentLabPath", "", ReadOnly, "the loaded lab's module folder"},
    {"CurrentModulePath", "", ReadOnly, "the loaded lab's module folder"},
    {"CurrentLabsDirPath", "", ReadOnly, "the folder of the loaded lab's module folder"},
    {"CurrentModulesDirPath", "", ReadOnly, "the folder of the loaded lab's module folder"},
    // Servers and the network.
    {"server.environment.list", "", ReadOnly, "the server environments (JSON): course, update and cache servers"},
    {"server.id", "", ReadOnly, "the id of the server environment in use; unset: the first"},
    {"rest.server", "", ReadOnly, "the course server (from the server environment)"},
    {"runtime.update.url", "", ReadOnly, "the module update manifest (from the server environment)"},
    {"cache.container", "", ReadOnly, "the cloud container of web storage (from the server environment)"},
    {"runtime.update.max.unpacked.mb", "2048", ReadOnly, "the most a module archive may unpack to"},
    {"runtime.update.timeout.secs", "120", ReadOnly, "how long a module download may take"},
    {"module.download.baseurl", "", ReadOnly, "where modules are downloaded from"},
    {"module.download.container", "", ReadOnly, "the cloud container modules are downloaded from"},
    {"proxy.enabled", "false", ReadOnly, "requests go through the proxy"},
    {"proxy.host", "", ReadOnly, "the proxy's host"},
    {"proxy.port", "", ReadOnly, "the proxy's port"},
    {"proxy.user", "", ReadOnly, "the proxy's user"},
    {"proxy.password", "", Secret, "the proxy's password"},
    {"network.check.default", "", ReadOnly, "how the network is probed (method,host,milliseconds); unset: tcp"},
    {"network.check.proxy", "", ReadOnly, "how the network is probed through the proxy; unset: ping"},
    {"network.check.14911", "", ReadOnly, "how the network is probed where the proxy fault shows; unset: ping"},
    {"LastNetworkCheck", "", ReadOnly, "what the last network check found"},
    // The course server and its logs.
    {"rest.timeout.secs", "60", ReadOnly, "how long a course call waits for its answer"},
    {"rest.timeout.secs.progress", "", ReadOnly, "how long a course call's answer may pause; unset: no limit"},
    {"rest.max.attempts", "0", ReadOnly, "how often a timed-out course call is repeated"},
    {"restservice.log.events", "", ReadOnly, "which course calls are logged"},
    {"restservice.log.lifespan.days", "7", ReadOnly, "how many days course logs are kept"},
    {"restservice.log.unencrypted", "false", ReadOnly, "course logs are written plain"},
    {"restservice.log.key", "", Secret, "the key of the course logs"},
    {"course.data.secret", "", Secret, "the secret the keys of saved course calls and web storage are made from"},
    {"CURRENT_COURSE", "", Open, "the course context macro pages set for their calls; names the web storage folder"},
    {"CURRENT_ASSIGNMENT", "", Open, "the assignment context macro pages set for their calls"},
    {"disable.webstorage", "false", ReadOnly, "no web storage"},
    {"disable.webstorage.local", "false", ReadOnly, "no local web storage files"},
    {"disable.webstorage.cloud", "false", ReadOnly, "no web storage in the cloud"},
    // The cloud store.
    {"cloud.identity.host", "", ReadOnly, "the cloud store's identity service (settings only)"},
    {"cloud.identity.user", "", ReadOnly, "the cloud store's user (settings only)"},
    {"cloud.identity.key", "", Secret, "the cloud store's API key (settings only)"},
    // Instrumentation.
    {"instrumentation.disabled", "false", ReadOnly, "no instrumentation log"},
    {"disable.instrumentation", "false", ReadOnly, "no instrumentation log"},
    {"instrumentation.container", "", ReadOnly, "the cloud container of instrumentation logs"},
    {"instrumentation.filename", "$$_CurrentModule_$$_$$_timestamp_$$_instr.xml", ReadOnly,
     "the name of instrumentation log files"},
    {"instrumentation.recordusername", "false", ReadOnly, "instrumentation logs name the student"},
};

QByteArray lowered(const jovString &key)
{
    return key.toByteArray().trimmed().toLower();
}

// The rows by their lower-case names, and the pattern rows apart.
struct Index
{
    QHash<QByteArray, const Key *> names;
    std::vector<std::pair<QByteArray, const Key *>> patterns;
};

const Index &index()
{
    static const Index made = [] {
        Index built;
        for (const Key &row : kTable) {
            const QByteArray name = QByteArray(row.name).toLower();
            if (name.contains('*'))
                built.patterns.emplace_back(name, &row);
            else
                built.names.insert(name, &row);
        }
        return built;
    }();
    return made;
}

bool matchesPattern(const QByteArray &key, const QByteArray &pattern)
{
    const int star = pattern.indexOf('*');
    const QByteArray head = pattern.left(star);
    const QByteArray tail = pattern.mid(star + 1);
    return key.size() >= head.size() + tail.size() && key.startsWith(head) && key.endsWith(tail);
}

// The row of exactly this (lower-case) name, or of a pattern it matches.
const Key *exactRow(const QByteArray &key)
{
    const Index &rows = index();
    if (const Key *row = rows.names.value(key, nullptr))
        return row;
    for (const auto &pattern : rows.patterns) {
        if (matchesPattern(key, pattern.first))
            return pattern.second;
    }
    return nullptr;
}

std::mutex sUndeclaredLock;

std::vector<jovString> &undeclared()
{
    static std::vector<jovString> names;
    return names;
}

// The row of a name the program reads or writes; an undeclared one is
// recorded and reported once.
const Key *declared(const jovString &name)
{
    if (const Key *row = exactRow(lowered(name)))
        return row;
    std::lock_guard<std::mutex> hold(sUndeclaredLock);
    for (const jovString &known : undeclared()) {
        if (known == name)
            return nullptr;
    }
    undeclared().push_back(name);
    std::fprintf(stderr, "The program used a key its table does not declare: %s\n", name.toCString());
    std::fflush(stderr);
    return nullptr;
}

jovString orDefault(const jovString &value, const Key *row)
{
    return value.IsEmpty() && row ? jovString(row->byDefault) : value;
}

} // namespace

const std::vector<Key> &table()
{
    return kTable;
}

const Key *rowFor(const jovString &key)
{
    QByteArray name = lowered(key);
    // The key itself, else the key without one property extension after
    // another (for a row that holds dots itself).
    while (!name.isEmpty()) {
        if (const Key *row = exactRow(name))
            return row;
        const int dot = name.lastIndexOf('.');
        if (dot <= 0)
            break;
        name.truncate(dot);
    }
    return nullptr;
}

bool isDeclared(const jovString &name)
{
    return exactRow(lowered(name)) != nullptr;
}

jovString defaultOf(const jovString &name)
{
    const Key *row = exactRow(lowered(name));
    return row ? jovString(row->byDefault) : jovString();
}

jovString text(const jovString &name, bool *found)
{
    const Key *row = declared(name);
    return orDefault(jovProperty::getPropertyValue(name, found), row);
}

bool flag(const jovString &name)
{
    return text(name).ToBool();
}

int whole(const jovString &name)
{
    return int(text(name).ToLong());
}

jovString setting(const jovString &name)
{
    const Key *row = declared(name);
    return orDefault(jovDataHolder::getDataHolderValue(name, "appsettings"), row);
}

jovString holder(const jovString &name, const jovString &group)
{
    const Key *row = declared(name);
    return orDefault(jovDataHolder::getDataHolderValue(name, group), row);
}

void setHolder(const jovString &name, const jovString &value, const jovString &group)
{
    declared(name);
    const pageaccess::PageScope programScope(false);
    jovDataHolder::setDataHolderValue(name, value, group);
}

void setSetting(const jovString &name, const jovString &value)
{
    declared(name);
    const pageaccess::PageScope programScope(false);
    ApplicationSettings::setValue(name, value);
}

void setProperty(const jovString &name, const jovString &value)
{
    declared(name);
    const pageaccess::PageScope programScope(false);
    jovProperty::setPropertyValue(name, value);
}

std::vector<jovString> undeclaredReads()
{
    std::lock_guard<std::mutex> hold(sUndeclaredLock);
    return undeclared();
}

void clearUndeclaredReads()
{
    std::lock_guard<std::mutex> hold(sUndeclaredLock);
    undeclared().clear();
}

} // namespace programkeys
} // namespace jovTools
