#include "jovTools/files/ApplicationSettings.h"

#include "jovTools/events/Broadcaster.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/values/jovPageAccess.h"
#include "jovTools/files/jovFileUtils.h"
#include "jovTools/files/jovTextFile.h"
#include "jovTools/values/jovProperty.h"
#include "jovTools/text/jovTimestamp.h"
#include "jovTools/base/jovPrompt.h"

#include <QFile>

#include <QDir>

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace jovTools {

namespace {

const char *const kSettingsGroup = "appsettings";
const char *const kSettingsFileName = "folivant.settings";
const char *const kSettingsKeyVariable = "VORNIK_SETTINGS_KEY";
const char *const kDefaultSettingsKey = "QuietHarbours";

jovString defaultFolder()
{
    return jovString(QDir::homePath()) + "/Vornik";
}

// Writes the settings group to the settings file. The cipher's key is built
// into the program: the file's mode is what keeps the secrets in it to their
// owner.
void saveSettingsFile()
{
    jovString path = ApplicationSettings::getApplicationSettingsFilePath();
    jovString text = jovDataHolder::toXmlString(kSettingsGroup, jovString());
    jovTextFile::writePrivateTextToFile(path, text, false, ApplicationSettings::getSettingsKey());
}

} // namespace

ApplicationSettings::FolderFunction ApplicationSettings::sFolder = &defaultFolder;

void ApplicationSettings::setFolderFunction(FolderFunction folder)
{
    sFolder = folder ? folder : &defaultFolder;
}

void ApplicationSettings::installSecretFiles()
{
    pageaccess::addSecretFiles("settings", [] { return sFolder(); }, jovString(kSettingsFileName) + "*");
}

jovString ApplicationSettings::getSettingsKey()
{
    const char *fromEnvironment = std::getenv(kSettingsKeyVariable);
    if (fromEnvironment && *fromEnvironment)
        return jovString(fromEnvironment);
    return jovString(kDefaultSettingsKey);
}

jovString ApplicationSettings::getApplicationSettingsFilePath()
{
    return sFolder() + "/" + kSettingsFileName;
}

bool ApplicationSettings::loadApplicationSettings()
{
    std::fputs("Loading app settings\n", stdout);
    std::fflush(stdout);
    const jovString path = getApplicationSettingsFilePath();
    if (!QFile::exists(path.toQString()))
        return true;
    if (jovDataHolder::loadFromXmlFile(path, getSettingsKey(), true))
        return true;
    // A settings file that cannot be read (wrong key, damage) must not be
    // overwritten by the next saved setting: keep it aside, say so once, and
    // go on with the default settings.
    jovString aside = path + ".unreadable-" + jovTimestamp::currentTimestamp(false).text;
    // It holds the same secrets as the settings file: moved, it is narrowed
    // to its owner (a file of an earlier version may be readable by others);
    // where it cannot be moved, it is copied as a private file.
    bool kept = QFile::rename(path.toQString(), aside.toQString());
    if (kept) {
        QFile::setPermissions(aside.toQString(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    } else {
        QFile unreadable(path.toQString());
        if (unreadable.open(QIODevice::ReadOnly)) {
            jovString bytes(unreadable.readAll());
            kept = unreadable.error() == QFileDevice::NoError
                   && jovTextFile::writePrivateTextToFile(aside, bytes, false, jovString());
        }
    }
    if (kept) {
        jovPrompt::alert("Settings could not be read",
                         jovString("Your settings file could not be read and was kept as ") + aside
                             + ". The program starts with default settings.");
    } else {
        jovPrompt::alert("Settings could not be read",
                         jovString("Your settings file could not be read: ") + path
                             + ". The program starts with default settings.");
    }
    return true;
}

void ApplicationSettings::setValue(const jovString &key, const jovString &value, bool pageText)
{
    if (!pageaccess::pageMayWriteKey(key))
        return;
    // The file could not carry it: it is not kept, and the file stays readable.
    if (!jovDataHolder::isStorable(key) || !jovDataHolder::isStorable(value))
        return;
    jovDataHolder::setValueTakenIn(key, value, kSettingsGroup, pageText);
    saveSettingsFile();
    ListenerEventArgs args;
    args["Setting"] = key;
    args["Value"] = value;
    Broadcaster::Broadcast("ApplicationSettingChanged", "ALL_MODELS", args, BROADCAST_DEFAULT_TARGET);
}

jovString ApplicationSettings::getValue(const jovString &key)
{
    return jovProperty::getPropertyValue(key);
}

void ApplicationSettings::clear()
{
    jovDataHolder::clearDataHolderGroup(kSettingsGroup);
    jovFileUtils::remove(getApplicationSettingsFilePath());
}

void ApplicationSettings::clearAllBut(bool (*keep)(const jovString &key))
{
    std::vector<std::pair<jovString, jovString>> kept;
    for (const jovString &key : jovDataHolder::getKeysForGroup(kSettingsGroup)) {
        if (!keep || !keep(key))
            continue;
        if (jovDataHolder *holder = jovDataHolder::getDataHolder(key, kSettingsGroup, false))
            kept.emplace_back(key, holder->getData());
    }
    clear();
    if (kept.empty())
        return;
    // What is kept goes back as it was, also when a page asked for the
    // clearing and the kept keys are those pages may not write.
    const pageaccess::PageScope programScope(false);
    for (const auto &setting : kept)
        jovDataHolder::setDataHolderValue(setting.first, setting.second, kSettingsGroup);
    saveSettingsFile();
}

} // namespace jovTools
