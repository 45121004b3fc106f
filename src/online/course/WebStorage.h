#pragma once
// A student's named values, kept across runs of the program and across
// machines: "global" values shared by all modules and one group of values per
// module. Values live in data holders of the group
// "{store}__{group}__WEB_STORAGE" ({store} is the student's user id); each
// group is saved as one small XML file
//
//     {save}/{store}/webstorage/{store}-{letters and digits of group}.xml
//
// (a module other than the start module goes one folder deeper, into the
// current course's folder, when "CURRENT_COURSE" of "ContextMacroGroup" is
// set) and as the object of the same name in the cloud container named by
// "cache.container". Both copies hold
//
//     <WebStorage><TimeStamp>yyyy-MM-dd_hh.mm.ss</TimeStamp>
//                 <EncryptedValues>base64</EncryptedValues></WebStorage>
//
// where the Base64 text is the group's "DataHolders" XML enciphered under
// the student's file key (Student::createCipher), which every machine of a
// deployment shares. A copy of the former form, the Base64 of the plain XML,
// is still read; the next save writes it enciphered. Loading takes the copy
// with the later time stamp (the local one on equal stamps) and sets the
// keys of its own group only; a copy that cannot be read counts as none.
//
// The properties "disable.webstorage" (no values at all),
// "disable.webstorage.local" and "disable.webstorage.cloud" turn storage off.
// Before a lab loads ("AboutToLoadExperiment") "global" and the current lab
// are saved (local and cloud, in the background) and the new lab's values
// loaded.
//
// Main thread only. Background saves hand their text to a text-file writer
// thread (one at a time per file, the newest text last; a file is replaced
// whole, never left half written) and to a cloud worker. Failed saves are
// reported on standard error.

#include "jovTools/events/Listener.h"
#include "jovTools/text/jovString.h"
#include "jovTools/text/jovTimestamp.h"

#include <QPointer>

#include <map>
#include <memory>

class QObject;

namespace jovTools {
class jovXMLElement;
}

namespace vornik {

class jovTextFileThread;

class WebStorage : public jovTools::Listener
{
public:
    // Listens for "AboutToLoadExperiment". An empty store name makes a
    // storage that keeps nothing.
    explicit WebStorage(const jovTools::jovString &storeName);
    // Waits for its background writes to reach their files.
    ~WebStorage() override;

    WebStorage(const WebStorage &) = delete;
    WebStorage &operator=(const WebStorage &) = delete;

    const jovTools::jovString &getStoreName() const { return mStoreName; }

    // An empty group means the current lab. Neither touches a file.
    void set(const jovTools::jovString &key, const jovTools::jovString &value, const jovTools::jovString &group);
    jovTools::jovString get(const jovTools::jovString &key, const jovTools::jovString &group) const;

    // Empties the group's values ("ALL_MODULES" and "ALL": every group of
    // the store, "global" included; "global" in any letter case is
    // "global"); with deleteLocal removes the group's file ("ALL": the
    // folder of the store's files), with deleteCloud the objects whose names
    // begin with the group's object name ("ALL": "{store}-") in the
    // background, when "cache.container" names a container.
    void clearValues(const jovTools::jovString &group, bool deleteLocal, bool deleteCloud);
    // Saves the group to its local file and/or its cloud object, at once or
    // in the background. False when a save that was asked for failed (or,
    // in the background, could not be started); true otherwise, also when
    // storage is turned off and nothing was to be saved.
    bool saveValues(const jovTools::jovString &group, bool toLocalFile, bool toCloud, bool synchronous);
    // Loads the newer of the two copies; true when values were loaded.
    bool loadValues(const jovTools::jovString &group, bool fromLocalFile, bool fromCloud);

    // The stored form of the group now (caller owns it); null for an empty
    // group or store, or with storage turned off.
    jovTools::jovXMLElement *packageValues(const jovTools::jovString &group) const;
    // The "DataHolders" element of a stored form (caller owns it), or null
    // when the text is not a stored form or its values cannot be read.
    // `time` is the copy's time stamp whenever it has a readable one, else
    // the null time.
    jovTools::jovXMLElement *extractDataHoldersElement(const jovTools::jovString &text,
                                                      jovTools::jovTimestamp &time) const;

    jovTools::jovString getWebStorageDataHolderGroup(const jovTools::jovString &group) const;
    // The local file of the group; empty without a save folder, store or
    // group, or when `createFolders` could not make its folder.
    jovTools::jovString getWebStoragePath(const jovTools::jovString &group, bool createFolders) const;
    // The file (and cloud object) name of the group.
    jovTools::jovString getWebStorageFile(const jovTools::jovString &group) const;

    void listen(ListenerEvent event, void *source) override;

    // Blocks until the background writes of this storage have reached their
    // files.
    void finishLocalWrites();

private:
    struct LocalWrite
    {
        QPointer<jovTextFileThread> running;
        bool hasPending = false;
        jovTools::jovString pendingText;
    };

    // The group as stored: the current lab for an empty one.
    jovTools::jovString resolveGroup(const jovTools::jovString &group) const;
    jovTools::jovString fileKey() const;
    // Loads a "DataHolders" element's entries of the group's own data-holder
    // group into that group.
    void loadDataHolders(jovTools::jovXMLElement *dataHolders, const jovTools::jovString &dataHolderGroup) const;
    void writeInBackground(const jovTools::jovString &path, const jovTools::jovString &text);
    void startWriter(const jovTools::jovString &path, const jovTools::jovString &text);
    void onWriterFinished(const jovTools::jovString &path, jovTextFileThread *thread);
    // Waits for the writer of the path; a text still waiting is dropped when
    // `dropPending`, else written now.
    void finishLocalWrite(const jovTools::jovString &path, bool dropPending);

    jovTools::jovString mStoreName;
    // The receiver of the writer threads' reports; gone with the storage.
    std::unique_ptr<QObject> mContext;
    std::map<jovTools::jovString, LocalWrite> mWrites;
};

} // namespace vornik
