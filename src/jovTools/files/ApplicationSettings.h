#pragma once
// Per-user application settings: data holders of the group "appsettings",
// stored enciphered in one file and overriding properties of the same name.

#include "jovTools/text/jovString.h"

namespace jovTools {

class ApplicationSettings
{
public:
    // The folder of the per-user e-text data; the application object installs
    // its own. Until then: the home folder + "/Vornik".
    using FolderFunction = jovString (*)();

    ApplicationSettings() = delete;

    static jovString getApplicationSettingsFilePath();
    // Loads the stored settings that name an existing property or setting;
    // always answers true.
    static bool loadApplicationSettings();
    // Stores the setting, rewrites the settings file and broadcasts
    // "ApplicationSettingChanged"; does nothing for a key pages may not
    // write while a page's scope is open (see jovPageAccess.h), nor for a
    // key or value the file cannot carry (jovDataHolder::isStorable).
    // `pageText`: the value took in a page's text, and is kept (in the file
    // too) as the page's (see jovDataHolder::PageTextWatch).
    static void setValue(const jovString &key, const jovString &value, bool pageText = false);
    static jovString getValue(const jovString &key);
    // Empties the settings and removes the settings file.
    static void clear();
    // Empties the settings but those the predicate keeps; the settings file
    // then holds only those.
    static void clearAllBut(bool (*keep)(const jovString &key));

    // The key the settings file is enciphered with: the environment variable
    // VORNIK_SETTINGS_KEY when it is set and not empty, else the key earlier
    // installations used, so their files still open.
    static jovString getSettingsKey();

    static void setFolderFunction(FolderFunction folder);

    // Names the settings file, with the copies kept beside it (a file that
    // could not be read, the new file while it is written), among the
    // program's secret files (pageaccess::isSecretFile), wherever the folder
    // function puts it.
    static void installSecretFiles();

private:
    static FolderFunction sFolder;
};

} // namespace jovTools
