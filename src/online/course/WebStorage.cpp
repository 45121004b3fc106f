/*
 * Keeps one store's values in data holders in memory and copies each group to and from an
 * encrypted XML file and a cloud object. A save runs through packageValues to the file and the
 * cloud; a load decodes both copies with extractDataHoldersElement, picks one by time stamp and
 * hands it to loadDataHolders. A lab change starts both through listen. Background file writes
 * share mWrites, which holds at most one running writer and one waiting text per path. Code that
 * reads, replaces or deletes such a file first settles that entry with finishLocalWrite or
 * finishLocalWrites.
 */
#include "online/course/WebStorage.h"

#include "app/runtime/VornikApp.h"
#include "jovTools/files/jovCrypto.h"
#include "jovTools/files/jovFileUtils.h"
#include "jovTools/files/jovTextFile.h"
#include "jovTools/files/jovTextFileThread.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/values/jovPageAccess.h"
#include "jovTools/values/jovProperty.h"
#include "jovTools/xml/jovXMLElement.h"
#include "online/cloud/RackspaceTask.h"
#include "online/cloud/RackspaceWorker.h"
#include "online/course/CourseInternals.h"
#include "online/course/Student.h"
#include "online/net/jovNetworkUtils.h"
#include "jovTools/values/jovProgramKeys.h"

#include <QObject>
#include <QRegularExpression>
#include <QString>
#include <QVector>

#include <cstdio>

namespace vornik {

using jovTools::jovDataHolder;
using jovTools::jovProperty;
using jovTools::jovString;
using jovTools::jovTimestamp;
using jovTools::jovXMLElement;

namespace {

const char kGlobal[] = "global";
const char kAllModules[] = "ALL_MODULES";
const char kAll[] = "ALL";
// Ends the name of each data-holder group built here; clearValues also relies on it to tell these
// groups from others that share the store's prefix.
const char kGroupSuffix[] = "__WEB_STORAGE";

bool storageDisabled()
{
    return jovTools::programkeys::flag("disable.webstorage");
}

bool localDisabled()
{
    return jovTools::programkeys::flag("disable.webstorage.local");
}

bool cloudDisabled()
{
    return jovTools::programkeys::flag("disable.webstorage.cloud");
}

// An empty name means there is no cloud storage: saving, loading and clearing all skip the cloud
// then.
jovString cloudContainer()
{
    return jovTools::programkeys::text("cache.container");
}

// A name as one folder or file name part: kept as it is unless it could
// lead elsewhere, then percent-encoded.
jovString pathPart(const jovString &name)
{
    const QByteArray &bytes = name.toByteArray();
    // The dots matter only as the whole name: ".." is encoded, while "a..b" stays as it is.
    if (bytes == "." || bytes == ".." || bytes.contains('/') || bytes.contains('\\') || bytes.contains('\0'))
        return coursedetail::safeFileName(name);
    return name;
}

// The time stamp of a stored copy; the null time for one that is not in the
// stored form.
jovTimestamp readTimeStamp(const jovString &text)
{
    // The fixed width and the zero padding matter beyond validation: loadValues compares two
    // stamps as plain text, which gives the order in time only in this form.
    static const QRegularExpression form(
        QRegularExpression::anchoredPattern("[0-9]{4}-[0-9]{2}-[0-9]{2}_[0-9]{2}\\.[0-9]{2}\\.[0-9]{2}"));
    const QString trimmed = text.toQString().trimmed();
    if (!form.match(trimmed).hasMatch())
        return jovTimestamp::nullTimestamp();
    jovTimestamp time = jovTimestamp::nullTimestamp();
    time.text = jovString(trimmed);
    return time;
}

// A "DataHolders" element parsed from the text; null when it is not one.
jovXMLElement *parseDataHolders(const jovString &text)
{
    // Cheap test before the parser runs, since extractDataHoldersElement also passes in bytes that
    // may be no XML at all.
    if (!text.StartsWith("<"))
        return nullptr;
    jovXMLElement *root = jovXMLElement::createFromString(text, false, false);
    if (root && root->getName() != "DataHolders") {
        delete root;
        root = nullptr;
    }
    return root;
}

// Also called on writer and worker threads through their direct connections, so it must not touch
// the state of a WebStorage.
void report(const jovString &what, const jovString &where)
{
    std::fprintf(stderr, "Web storage not saved (%s): %s\n", what.toCString(), where.toCString());
    std::fflush(stderr);
}

} // namespace

// The context object has to exist before any writer starts, because the finished signals are bound
// to it. Registration happens for an empty store name too; the checks in the other methods then
// make each event do nothing.
WebStorage::WebStorage(const jovString &storeName) : mStoreName(storeName), mContext(std::make_unique<QObject>())
{
    registerAsListener("AboutToLoadExperiment", "ALL_MODELS");
}

WebStorage::~WebStorage()
{
    // Texts still waiting behind a running writer are written here as well, not dropped. Cloud
    // workers are not in mWrites and are not waited for.
    finishLocalWrites();
}

// ---------------------------------------------------------------------------
// names

jovString WebStorage::resolveGroup(const jovString &group) const
{
    // Callers with several steps resolve the group once and pass the result on. A name that is not
    // empty comes back unchanged, so the later calls stay on the same lab.
    return group.IsEmpty() ? getCurrentLab() : group;
}

jovString WebStorage::fileKey() const
{
    return Student::createCipher(mStoreName);
}

// Store "s7" and group "Lab1" give "s7__Lab1__WEB_STORAGE".
jovString WebStorage::getWebStorageDataHolderGroup(const jovString &group) const
{
    return mStoreName + "__" + resolveGroup(group) + kGroupSuffix;
}

jovString WebStorage::getWebStorageFile(const jovString &group) const
{
    if (mStoreName.IsEmpty())
        return jovString();
    // Letters and digits of any script; everything else is dropped.
    QString kept;
    // Taken as whole code points, so that a letter outside the 16-bit range is judged as one
    // character and not as two surrogate halves.
    const QVector<uint> characters = resolveGroup(group).toQString().toUcs4();
    for (uint character : characters) {
        if (QChar::isLetterOrNumber(character))
            kept += QString::fromUcs4(&character, 1);
    }
    // For store "s7" the group "Lab 3-B" gives "s7-Lab3B.xml": the space and the dash are dropped
    // from the group, while the store name only passes through pathPart.
    return pathPart(mStoreName) + "-" + jovString(kept) + ".xml";
}

jovString WebStorage::getWebStoragePath(const jovString &group, bool createFolders) const
{
    const jovString name = resolveGroup(group);
    const jovString saveDir = VornikApp::getSaveDir();
    if (mStoreName.IsEmpty() || name.IsEmpty() || saveDir.IsEmpty())
        return jovString();
    jovString folder = saveDir + "/" + pathPart(mStoreName) + "/webstorage";
    const jovString course = jovTools::programkeys::holder("CURRENT_COURSE", "ContextMacroGroup");
    // "global" and the start lab stay directly in the webstorage folder, so their files are found
    // whichever course is set. With course "Bio", "Lab1" of store "s7" goes to
    // "s7/webstorage/Bio/s7-Lab1.xml" under the save folder.
    if (!course.IsEmpty() && name != kGlobal && name != jovTools::programkeys::text("startup.lab"))
        folder += jovString("/") + pathPart(course);
    // An empty path tells saveValues that there is nowhere to write, which it reports as a failed
    // save.
    if (createFolders && !jovTools::jovFileUtils::createDir(folder))
        return jovString();
    return folder + "/" + getWebStorageFile(name);
}

// ---------------------------------------------------------------------------
// values

void WebStorage::set(const jovString &key, const jovString &value, const jovString &group)
{
    if (storageDisabled() || mStoreName.IsEmpty() || resolveGroup(group).IsEmpty())
        return;
    jovDataHolder::setDataHolderValue(key, value, getWebStorageDataHolderGroup(group));
}

jovString WebStorage::get(const jovString &key, const jovString &group) const
{
    if (storageDisabled() || mStoreName.IsEmpty() || resolveGroup(group).IsEmpty())
        return jovString();
    return jovDataHolder::getDataHolderValue(key, getWebStorageDataHolderGroup(group));
}

// ---------------------------------------------------------------------------
// the stored form

jovXMLElement *WebStorage::packageValues(const jovString &group) const
{
    // The checks of set and get are repeated here because this method is public and can be called
    // without going through saveValues.
    const jovString name = resolveGroup(group);
    if (storageDisabled() || mStoreName.IsEmpty() || name.IsEmpty())
        return nullptr;

    // The group's values in the data holders' XML form.
    const jovString holderGroup = getWebStorageDataHolderGroup(name);
    jovXMLElement values("DataHolders");
    auto *groupElement = new jovXMLElement("Group");
    jovString savedName = holderGroup;
    // Changes its argument in place, hence the copy: the untouched name is still needed for the
    // lookups below. loadDataHolders applies the same replacement before it compares names, so the
    // two must stay in step.
    jovDataHolder::replaceSaveChars(savedName);
    groupElement->setAttributeValue("name", savedName);
    values.addElement(groupElement);
    for (const jovString &id : jovDataHolder::getKeysForGroup(holderGroup)) {
        // What the form cannot carry is left out: the rest reads back.
        const jovString value = jovDataHolder::getDataHolderValue(id, holderGroup);
        if (!jovDataHolder::isStorable(id) || !jovDataHolder::isStorable(value))
            continue;
        auto *holder = new jovXMLElement("DataHolder");
        auto *keyElement = new jovXMLElement("Key", id);
        auto *valueElement = new jovXMLElement("Value", value);
        // Marked as CDATA because keys and values are free text that may hold markup characters
        // such as "<" or "&".
        keyElement->setValueIsCData(true, false);
        valueElement->setValueIsCData(true, false);
        holder->addElement(keyElement);
        holder->addElement(valueElement);
        groupElement->addElement(holder);
    }
    jovString xml = values.toJovString(false, false);

    auto *root = new jovXMLElement("WebStorage");
    // The stamp stands outside the enciphered text, so the age of a copy can be read even when its
    // values cannot be.
    root->addElement(new jovXMLElement("TimeStamp", jovTimestamp::currentTimestamp(true).text));
    root->addElement(new jovXMLElement("EncryptedValues", jovTools::jovCrypto::encrypt(xml, fileKey(), true)));
    return root;
}

jovXMLElement *WebStorage::extractDataHoldersElement(const jovString &text, jovTimestamp &time) const
{
    // Set before any early return, so the caller never sees the stamp of an earlier copy.
    time = jovTimestamp::nullTimestamp();
    std::unique_ptr<jovXMLElement> root(jovXMLElement::createFromString(text, false, false));
    if (!root || root->getName() != "WebStorage")
        return nullptr;
    jovXMLElement *stamp = root->getFirstChild("TimeStamp");
    if (!stamp)
        return nullptr;
    // Filled in before the values are decoded: a null result can therefore come with a valid time,
    // and loadValues has to allow for that.
    time = readTimeStamp(stamp->getValue(false));
    jovXMLElement *encrypted = root->getFirstChild("EncryptedValues");
    if (!encrypted)
        return nullptr;
    jovString body(encrypted->getValue(false).toQString().trimmed());

    // The former form: the Base64 of the plain XML.
    if (jovXMLElement *plain = parseDataHolders(jovString(QByteArray::fromBase64(body.toByteArray()))))
        return plain;
    return parseDataHolders(jovTools::jovCrypto::decrypt(body, fileKey(), true));
}

// Works entry by entry and does not empty the group first: a key that is in memory but not in the
// copy keeps its value. An entry without a key or value element is skipped and the rest still
// load.
void WebStorage::loadDataHolders(jovXMLElement *dataHolders, const jovString &dataHolderGroup) const
{
    // A copy speaks for its own group only: entries of any other group are
    // not taken, so that no copy can reach other data holders.
    jovString savedName = dataHolderGroup;
    jovDataHolder::replaceSaveChars(savedName);
    // Stored as the pages' values, so that they expand as a page's wherever
    // they are read.
    const jovTools::pageaccess::PageScope pageValues;
    for (jovXMLElement *group : dataHolders->getChildren("Group")) {
        if (group->getAttributeValue("name") != savedName)
            continue;
        for (jovXMLElement *entry : group->getChildren("DataHolder")) {
            jovXMLElement *keyElement = entry->getFirstChild("Key");
            jovXMLElement *valueElement = entry->getFirstChild("Value");
            if (!keyElement || !valueElement)
                continue;
            // The values are the pages' (and the local copy a file pages may
            // write): none under a key the program reads, which its lookups
            // would find in this group too.
            const jovString key = keyElement->getValue(false);
            if (jovTools::pageaccess::isProtectedKey(key))
                continue;
            jovDataHolder::setDataHolderValue(key, valueElement->getValue(false), dataHolderGroup);
        }
    }
}

// ---------------------------------------------------------------------------
// saving and loading

bool WebStorage::saveValues(const jovString &group, bool toLocalFile, bool toCloud, bool synchronous)
{
    const jovString name = resolveGroup(group);
    if (mStoreName.IsEmpty() || name.IsEmpty() || storageDisabled())
        return true;
    // A copy that is switched off counts as not asked for, so a save left with no destination
    // succeeds.
    const bool local = toLocalFile && !localDisabled();
    const jovString container = cloudContainer();
    const bool cloud = toCloud && !container.IsEmpty() && !cloudDisabled();
    if (!local && !cloud)
        return true;

    // Looked up before either copy is written, so a cloud-only save also needs the local folder.
    const jovString path = getWebStoragePath(name, true);
    if (path.IsEmpty()) {
        report("no folder", name);
        return false;
    }
    std::unique_ptr<jovXMLElement> package(packageValues(name));
    const jovString text = package ? package->toJovString(false, false) : jovString();
    if (text.IsEmpty())
        return true;

    // The two copies are independent: a failed file write is remembered here, but the cloud is
    // still tried.
    bool saved = true;
    if (local) {
        if (synchronous) {
            // A background write still on its way would replace this newer text.
            finishLocalWrite(path, true);
            jovString target = path;
            jovString content = text;
            if (!jovTools::jovTextFile::writeTextToFile(target, content, false, jovString(), jovString())) {
                report("file", path);
                saved = false;
            }
        } else {
            // Returns at once; a later write error reaches standard error only and does not change
            // the result of this call.
            writeInBackground(path, text);
        }
    }
    if (cloud) {
        const jovString object = getWebStorageFile(name);
        if (synchronous) {
            RackspaceTask task;
            if (!jovTools::httpSuccess(task.putObject(container, object, text, jovTools::jovCrypto::TE_NONE))) {
                report("cloud", container + "/" + object);
                saved = false;
            }
        } else {
            auto *worker = new RackspaceWorker();
            worker->configureForPut(container, object, text, jovTools::jovCrypto::TE_NONE);
            // The lambda runs after this call has returned and possibly after the storage is gone,
            // so it holds its own copy of the container name and no pointer to this object. The
            // direct connection runs it on the thread that emits the signal.
            QObject::connect(worker, &RackspaceWorker::putFinished, worker,
                             [container](bool success, QString objectName) {
                                 if (!success)
                                     report("cloud", container + "/" + jovString(objectName));
                             },
                             Qt::DirectConnection);
            worker->startInNewThread();
        }
    }
    return saved;
}

bool WebStorage::loadValues(const jovString &group, bool fromLocalFile, bool fromCloud)
{
    const jovString name = resolveGroup(group);
    if (mStoreName.IsEmpty() || name.IsEmpty() || storageDisabled())
        return false;
    const jovString path = getWebStoragePath(name, false);
    if (path.IsEmpty())
        return false;

    std::unique_ptr<jovXMLElement> localValues;
    jovTimestamp localTime = jovTimestamp::nullTimestamp();
    if (fromLocalFile && !localDisabled()) {
        // A write still on its way holds the newest values.
        finishLocalWrite(path, false);
        jovString file = path;
        jovString text;
        if (jovTools::jovFileUtils::fileExists(path)
            && jovTools::jovTextFile::readTextFromFile(file, &text, fileKey(), nullptr))
            localValues.reset(extractDataHoldersElement(text, localTime));
    }

    std::unique_ptr<jovXMLElement> cloudValues;
    jovTimestamp cloudTime = jovTimestamp::nullTimestamp();
    const jovString container = cloudContainer();
    if (fromCloud && !container.IsEmpty() && !cloudDisabled() && jovTools::jovNetUtils()->isNetworkAvailable()) {
        RackspaceTask task;
        jovString text;
        if (jovTools::httpSuccess(task.getObject(container, getWebStorageFile(name), text)))
            cloudValues.reset(extractDataHoldersElement(text, cloudTime));
    }

    // A stamp is required: if neither copy has a readable one, nothing is loaded, even where
    // values could be decoded.
    if (localTime.isNull() && cloudTime.isNull())
        return false;
    // The later copy wins; on equal stamps the local one.
    const bool localWins = !localTime.isNull() && (cloudTime.isNull() || !(localTime.text < cloudTime.text));
    // When the local stamp wins but its values could not be decoded, the cloud's values are used
    // if there are any.
    jovXMLElement *chosen = localWins && localValues ? localValues.get() : cloudValues.get();
    if (!chosen)
        return false;
    loadDataHolders(chosen, getWebStorageDataHolderGroup(name));
    return true;
}

// ---------------------------------------------------------------------------
// clearing

void WebStorage::clearValues(const jovString &group, bool deleteLocal, bool deleteCloud)
{
    if (mStoreName.IsEmpty())
        return;
    jovString name = resolveGroup(group);
    // Brought to the one spelling that saving uses, since the data-holder group and the file name
    // are built from it: "Global" would otherwise name a different group.
    if (name.ToLower() == kGlobal)
        name = kGlobal;
    if (name.IsEmpty())
        return;

    // The values.
    const bool everyGroup = name == kAllModules || name == kAll;
    if (everyGroup) {
        const jovString prefix = mStoreName + "__";
        for (const jovString &holderGroup : jovDataHolder::getGroups(prefix)) {
            // The prefix alone is not enough: a group such as "s7__notes" belongs to the same
            // store name but is not web storage, and is left alone.
            if (holderGroup.EndsWith(kGroupSuffix))
                jovDataHolder::clearDataHolderGroup(holderGroup);
        }
    } else {
        jovDataHolder::clearDataHolderGroup(getWebStorageDataHolderGroup(name));
    }

    // The local copies.
    if (deleteLocal) {
        if (name == kAll) {
            const jovString folder = getWebStoragePath("temp", false).BeforeLast('/', true);
            if (!folder.IsEmpty() && jovTools::jovFileUtils::isDir(folder)) {
                // A writer still at work could put its file back after the folder has been
                // removed.
                finishLocalWrites();
                jovTools::jovFileUtils::removeDirectory(folder);
            }
        } else {
            const jovString path = getWebStoragePath(name, false);
            if (!path.IsEmpty() && jovTools::jovFileUtils::fileExists(path)) {
                // The waiting text is dropped, as the file it would go to is deleted next; the
                // running writer must end first or it could create the file again.
                finishLocalWrite(path, true);
                jovTools::jovFileUtils::remove(path);
            }
        }
    }

    // The cloud copies.
    const jovString container = cloudContainer();
    if (deleteCloud && !container.IsEmpty()) {
        // The dash closes the store name: "s7-" matches "s7-global.xml" but not "s70-global.xml".
        const jovString prefix = name == kAll ? pathPart(mStoreName) + "-" : getWebStorageFile(name);
        auto *worker = new RackspaceWorker();
        worker->configureForDeletePrefix(container, prefix);
        worker->startInNewThread();
    }
}

// ---------------------------------------------------------------------------
// lab changes

void WebStorage::listen(ListenerEvent event, void *)
{
    if (!event.isEvent("AboutToLoadExperiment"))
        return;
    // The lab being left, read before anything is loaded. With no current lab the second save
    // below finds an empty group and does nothing.
    const jovString current = getCurrentLab();
    saveValues(kGlobal, true, true, false);
    saveValues(current, true, true, false);
    const jovString lab = event.getArgumentValueForKey("Lab");
    // Reloading the same lab keeps the values in memory, which are at least as new as the copies
    // just being saved from them.
    if (!lab.IsEmpty() && lab != current)
        loadValues(lab, true, true);
}

// ---------------------------------------------------------------------------
// background writes

void WebStorage::writeInBackground(const jovString &path, const jovString &text)
{
    // Creates the entry when the path has none; its null writer then leads straight to
    // startWriter.
    LocalWrite &write = mWrites[path];
    if (write.running) {
        // One writer per file at a time: the newest text follows the one
        // being written, texts in between are never written.
        write.pendingText = text;
        write.hasPending = true;
        return;
    }
    startWriter(path, text);
}

void WebStorage::startWriter(const jovString &path, const jovString &text)
{
    auto *thread = new jovTextFileThread("write", path, text);
    // Connected directly so that a failure is reported even while the main thread is blocked in
    // finishLocalWrite and runs no event loop.
    QObject::connect(thread, &jovTextFileThread::textFileOperationFinished, thread,
                     [](bool success, QString, QString file) {
                         if (!success)
                             report("file", jovString(file));
                     },
                     Qt::DirectConnection);
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // The context object lives on the main thread, so the call is queued there and mWrites needs
    // no lock. Destroying the context drops calls still queued, which keeps the captured pointer
    // to this storage from being used too late.
    QObject::connect(thread, &QThread::finished, mContext.get(),
                     [this, path, thread] { onWriterFinished(path, thread); });
    LocalWrite &write = mWrites[path];
    write.running = thread;
    write.hasPending = false;
    write.pendingText = jovString();
    thread->start();
}

void WebStorage::onWriterFinished(const jovString &path, jovTextFileThread *thread)
{
    auto it = mWrites.find(path);
    // A report may arrive after finishLocalWrite has already waited for this thread and erased the
    // entry, perhaps with a newer writer started since. Comparing the thread keeps such a late
    // report from disturbing the new entry.
    if (it == mWrites.end() || it->second.running != thread)
        return;
    it->second.running = nullptr;
    if (it->second.hasPending) {
        // Copied out first, because startWriter clears the waiting text of this same entry.
        const jovString text = it->second.pendingText;
        startWriter(path, text);
        return;
    }
    mWrites.erase(it);
}

// Does by hand what onWriterFinished would do, since that call needs the event loop, which does
// not run during the wait. The waiting text is written on the calling thread, after the running
// writer has ended, so the newest text is the one that stays.
void WebStorage::finishLocalWrite(const jovString &path, bool dropPending)
{
    auto it = mWrites.find(path);
    if (it == mWrites.end())
        return;
    if (it->second.running)
        it->second.running->wait();
    if (it->second.hasPending && !dropPending) {
        jovString target = path;
        jovString text = it->second.pendingText;
        if (!jovTools::jovTextFile::writeTextToFile(target, text, false, jovString(), jovString()))
            report("file", path);
    }
    // From finishLocalWrites the path refers to this entry's own key, so it must not be used after
    // the erase.
    mWrites.erase(it);
}

void WebStorage::finishLocalWrites()
{
    // Each pass erases the first entry, so the loop ends and no iterator is kept across an erase.
    while (!mWrites.empty())
        finishLocalWrite(mWrites.begin()->first, false);
}

} // namespace vornik
