#pragma once
// Keeps the downloaded copy of one lab module ({download}/{module}, in the
// per-user download folder) in line with the module update manifest: seeds it
// from the base copy ({base}/labs/{module}), puts the base copy back when the
// manifest asks for it, or downloads, checks and unpacks a newer archive. It
// reports once through updateFinished, writes what happened to
// {download}/{module}_update.log, and then deletes itself. An updater made
// while a page scope is open (a page's update) broadcasts its events
// ("ModuleUpdateSuccess", "ModuleUpdateError", "ModuleUpdateAborted",
// "ModuleUpdateProgress") in a page scope, however late they come.
//
// The manifest ("runtime.update.url", https only, or http to this machine) is
// an XML document whose root holds "module" elements with the attribute
// "name" and the children "version", "url", "sha256" (hex) and "size"
// (bytes): an archive is unpacked only when its size and checksum match its
// entry, every entry lies inside the module's own folder, and its unpacked
// size stays within "runtime.update.max.unpacked.mb" (2048 MB by default).
// The download itself is bounded: a reply announcing another length than
// "size" is refused, one sending more is stopped before the excess is
// written, and one still running after "runtime.update.timeout.secs" (120 s
// by default) fails; the copy at hand then stays.

#include "online/net/jovDownloader.h"

#include <map>

namespace vornik {

// One manifest entry.
struct ModuleUpdateInfo
{
    jovTools::jovString name;
    jovTools::jovString version;
    jovTools::jovString url;
    jovTools::jovString sha256; // lower-case hex; empty when the entry has none
    jovTools::jovString size;   // as written
};

class ModuleUpdater : public jovTools::jovDownloader
{
    Q_OBJECT
public:
    // The manifest entries by module name; empty until LoadUpdateInfo succeeds.
    static std::map<jovTools::jovString, ModuleUpdateInfo> sUpdateInfoMap;
    // The version of a module folder without a valid version ("0.0.0"), and
    // of a module folder that does not exist (empty).
    static const jovTools::jovString NoVersion;
    static const jovTools::jovString MissingModule;

    // Fetches the manifest into the table (refilled each time the property
    // names an address); true when the table holds an entry.
    static bool LoadUpdateInfo();
    // Three groups of decimal digits separated by ".", nothing else.
    static bool isValidVersion(const jovTools::jovString &version);
    // 1 when the first is newer, 3 when the second is, 2 when they compare the
    // same; 4 when both are empty, 3 when only the first is, 1 when only the
    // second is.
    static int compareVersions(const jovTools::jovString &first, const jovTools::jovString &second);
    // The version in the folder's "version.xml"; "0.0.0" without a valid one,
    // empty when the folder does not exist.
    static jovTools::jovString getCurrentVersion(const jovTools::jovString &folder);
    // Locates the downloaded (or base) copy of a module; an empty name means
    // the current lab. True when its folder exists. A name that is not a
    // plain folder name is never available.
    static bool labAvailableLocally(const jovTools::jovString &module, bool downloaded,
                                    jovTools::jovString *path = nullptr, jovTools::jovString *version = nullptr);

    // The largest unpacked size of an archive ("runtime.update.max.unpacked.mb").
    static long long maxUnpackedBytes();
    // How long the download of an update may take in all
    // ("runtime.update.timeout.secs", 120 s by default); past it the update
    // fails and the copy at hand stays.
    static int updateDeadlineMillis();
    // Whether the entry carries what an archive is checked against: a SHA-256
    // checksum and a size.
    static bool entryCanVerify(const ModuleUpdateInfo &entry);
    // Why the archive may not be used; empty when its size and checksum are
    // the entry's and, for a ".zip", every entry lies inside the folder
    // `moduleFolder` and its unpacked size stays within maxUnpackedBytes.
    static jovTools::jovString verifyArchive(const jovTools::jovString &archivePath, const ModuleUpdateInfo &entry,
                                             const jovTools::jovString &moduleFolder);

    explicit ModuleUpdater(const jovTools::jovString &module);
    ~ModuleUpdater() override;

    // Brings the module up to date; updateFinished follows exactly once.
    // seedFromBase lets it copy the base copy into the download folder when
    // there is no valid downloaded copy.
    void update(bool downloadIfDifferent, bool seedFromBase);

    const jovTools::jovString &getModuleName() const { return mModule; }
    const jovTools::jovString &getDownloadedPath() const { return mDownloadedPath; }

Q_SIGNALS:
    void updateFinished(jovTools::jovString pathToModule, jovTools::jovString error);
    void updateProgress(long long received, long long total);

protected:
    void onDownloadAborted() override;
    void onDownloadError(jovTools::jovString error) override;
    void onDownloadComplete() override;
    void onDownloadProgress(long long received, long long total) override;

private:
    void locateCopies();
    void log(const jovTools::jovString &text);
    // The reason the arrived archive may not be used; empty when it may.
    jovTools::jovString checkArchive() const;
    void finish(const jovTools::jovString &path, const jovTools::jovString &error);
    jovTools::jovString moduleArgument() const;
    // Broadcasts one of the update's events, in a page scope for a page's
    // update.
    void announce(const char *event, const std::map<jovTools::jovString, jovTools::jovString> &args);

    jovTools::jovString mModule;
    jovTools::jovString mDownloadedPath;
    jovTools::jovString mDownloadedVersion;
    jovTools::jovString mBasePath;
    jovTools::jovString mBaseVersion;
    jovTools::jovString mLogPath;
    jovTools::jovString mArchivePath;
    ModuleUpdateInfo mEntry;
    // Made while a page scope was open: the update is a page's.
    bool mForPage = false;
};

} // namespace vornik
