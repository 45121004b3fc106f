// A student's module download for a page: the archive is streamed into the
// download folder, checked against the module update manifest, unpacked
// there, and the page is answered with the module's folder. Only an archive
// the manifest can vouch for is fetched at all, no more than its size in the
// manifest reaches the disk, a reply announcing another length is stopped at
// its headers, one still running after the module updates' deadline
// ("runtime.update.timeout.secs") is stopped and answered as timed out, and
// whatever is not unpacked from a verified archive is removed again.
#include "online/course/Student.h"

#include "app/runtime/VornikApp.h"
#include "jovTools/events/Broadcaster.h"
#include "jovTools/values/jovPageAccess.h"
#include "jovTools/files/jovFileUtils.h"
#include "jovTools/files/jovZipUtils.h"
#include "online/cloud/RackspaceTask.h"
#include "online/course/CourseInternals.h"
#include "online/course/DownloadModuleCall.h"
#include "online/net/jovNetworkUtils.h"
#include "online/update/ModuleUpdater.h"
#include "jovTools/values/jovProgramKeys.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace vornik {

using jovTools::jovString;

namespace {

const char kDownloadPath[] = "/DownloadModule";

void answerDownloadPage(CoursePage *page, const CoursePage::Handle &handle, int status, const jovString &response,
                        const jovString &error, const jovString &callbackId)
{
    if (!page || !CoursePage::isActive(handle))
        return;
    QMap<QString, QVariant> properties;
    properties.insert("path", kDownloadPath);
    page->handleCallback(status, response, error, callbackId, properties, -1, jovString());
}

// An archive name taken from a page names one file directly in the download
// folder, never another place.
bool isPlainArchiveName(const jovString &name)
{
    const QByteArray &bytes = name.toByteArray();
    return !bytes.isEmpty() && bytes != "." && bytes != ".." && !bytes.contains('/') && !bytes.contains('\\')
           && !bytes.contains('\0');
}

// The module an archive holds: its name before the last ".zip"; empty for
// another kind of file.
jovString moduleOfArchive(const jovString &fileName)
{
    if (!fileName.EndsWith(".zip"))
        return jovString();
    return fileName.BeforeLast(jovString(".zip"), true);
}

// What has arrived goes to the archive file, piece by piece, up to the size
// in the manifest; false (nothing written) for a piece that goes past it.
bool writeArrivedData(DownloadModuleCall &call)
{
    if (!call.reply || !call.reply->isOpen())
        return true;
    // The text of an error answer is no part of any archive.
    const QByteArray data = jovTools::readResourceData(call.reply);
    if (data.isEmpty())
        return true;
    if (call.written + data.size() > call.expectedSize) {
        call.refusal = jovString("more than the ") + jovString::stringFromLong(long(call.expectedSize))
                       + " bytes of the update manifest arrived";
        return false;
    }
    if (call.file && call.file->isOpen())
        call.file->write(data);
    call.written += data.size();
    return true;
}

void reportRefusedArchive(const jovString &path, const jovString &refusal)
{
    std::printf("Module archive refused: %s: %s\n", path.toCString(), refusal.toCString());
    std::fflush(stdout);
}

jovString jsonText(const jovString &text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text.toQString()}).toJson(QJsonDocument::Compact);
    return jovString(array.mid(1, array.size() - 2));
}

} // namespace

jovString Student::moduleDownloadPath() const
{
    return moduleDownload ? moduleDownload->filePath : jovString();
}

QNetworkReply *Student::downloadModule(const jovString &downloadFile, CoursePage *bridge, const jovString &callbackId)
{
    EntryGuard guard;
    // Whose download it is, as it is asked for (the waits below let others
    // call in).
    const bool forPage = jovTools::pageaccess::inPageScope();
    const CoursePage::Handle handle = bridge ? bridge->handle() : CoursePage::Handle();
    auto answer = [&](int status, const jovString &error) {
        answerDownloadPage(bridge, handle, status, jovString(), error, callbackId);
    };

    // 1-3.
    if (downloadFile.IsEmpty()) {
        answer(405, "downloadFile not specified");
        return nullptr;
    }
    if (!network->isNetworkAvailable()) {
        answer(0, jovString());
        return nullptr;
    }
    if (mRetired) {
        answer(481, "No user");
        return nullptr;
    }
    if (moduleDownload) {
        answer(491, jovString("Download in progress for module") + downloadFile);
        return nullptr;
    }

    // 4-5. The address and the archive's name.
    jovString url;
    jovString fileName;
    const bool isAddress = downloadFile.ToLower().StartsWith("http");
    if (isAddress) {
        url = downloadFile;
        fileName = downloadFile.AfterLast('/', true);
    } else {
        fileName = downloadFile;
    }
    if (!isPlainArchiveName(fileName)) {
        answer(405, jovString("Invalid downloadFile: ") + fileName);
        return nullptr;
    }
    if (!isAddress) {
        jovString base = jovTools::programkeys::text("module.download.baseurl");
        if (base.IsEmpty()) {
            const jovString container = jovTools::programkeys::text("module.download.container");
            RackspaceTask task;
            if (task.getCdnUrlForContainer(container, base) != 200) {
                answer(484, jovString("Unable to locate container: ") + container);
                return nullptr;
            }
        }
        url = base + "/" + fileName;
    }

    // Only a module archive the manifest vouches for is fetched: its entry
    // bounds the download and checks the archive when it arrives. A module
    // the table does not know yet may have been added since it was fetched.
    const jovString module = moduleOfArchive(fileName);
    if (module.IsEmpty()) {
        answer(382, jovString("Unknown archive format: ") + fileName);
        return nullptr;
    }
    ModuleUpdateInfo entry;
    const auto findEntry = [&module, &entry] {
        const auto found = ModuleUpdater::sUpdateInfoMap.find(module);
        if (found == ModuleUpdater::sUpdateInfoMap.end() || !ModuleUpdater::entryCanVerify(found->second))
            return false;
        entry = found->second;
        return true;
    };
    bool vouched = findEntry();
    if (!vouched) {
        ModuleUpdater::LoadUpdateInfo();
        vouched = findEntry();
    }
    // The waits above let pages call in again.
    if (mRetired) {
        answer(481, "No user");
        return nullptr;
    }
    if (moduleDownload) {
        answer(491, jovString("Download in progress for module") + downloadFile);
        return nullptr;
    }
    if (!vouched) {
        reportRefusedArchive(url, jovString("the update manifest has no checksum and size for ") + module);
        answer(382, jovString("Archive not verified: ") + fileName);
        return nullptr;
    }
    const qint64 expectedSize = entry.size.toByteArray().toLongLong();

    // 6-8. The archive file; an earlier copy is kept beside it.
    const jovString folder = VornikApp::getDownloadModuleDir(true);
    const jovString path = folder + "/" + fileName;
    const QString target = path.toQString();
    if (folder.IsEmpty() || QFileInfo(target).isDir()) {
        answer(381, jovString("Can't write to: ") + path);
        return nullptr;
    }
    if (QFileInfo::exists(target)) {
        const QString backup = target + ".bak";
        if (!QFileInfo(backup).isDir())
            QFile::remove(backup);
        QFile::rename(target, backup);
    }
    auto file = std::make_unique<QFile>(target);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        answer(381, jovString("Can't write to: ") + path);
        return nullptr;
    }

    // 9-10.
    auto *call = new DownloadModuleCall(bridge);
    call->forPage = forPage;
    call->filePath = path;
    call->callback = callbackId;
    call->file = file.release();
    call->expectedSize = expectedSize;
    QNetworkReply *reply = network->sendRequest(jovTools::RT_GET, url, 5000, jovString(), jovString());
    if (!reply) {
        call->file->close();
        call->file->remove();
        delete call->file;
        delete call;
        answer(0, jovString());
        return nullptr;
    }
    call->reply = reply;
    moduleDownload = call;
    connect(reply, &QNetworkReply::finished, this, &Student::onDownloadModuleFinished);
    connect(reply, &QNetworkReply::downloadProgress, this, &Student::onDownloadModuleProgress);
    connect(reply, &QIODevice::readyRead, this, &Student::onDownloadModuleReadyRead);
    // A reply that announces another length than the manifest's is refused
    // before any of it is written.
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        if (!moduleDownload || moduleDownload->reply != reply)
            return;
        // An error's status answers by itself.
        const qint64 length = jovTools::announcedResourceLength(reply);
        if (length < 0 || length == moduleDownload->expectedSize)
            return;
        moduleDownload->refusal = jovString("the reply announces ") + jovString::stringFromLong(long(length))
                                  + " bytes, the update manifest "
                                  + jovString::stringFromLong(long(moduleDownload->expectedSize));
        reply->abort(); // finishes the download at once
    });
    // A reply that keeps trickling in ends too.
    auto *deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, this, [this, reply] {
        if (!moduleDownload || moduleDownload->reply != reply)
            return;
        moduleDownload->timedOut = true;
        reply->abort(); // finishes the download at once
    });
    deadline->start(ModuleUpdater::updateDeadlineMillis());
    return reply;
}

void Student::onDownloadModuleReadyRead()
{
    if (!moduleDownload || !moduleDownload->reply || sender() != moduleDownload->reply)
        return;
    if (!writeArrivedData(*moduleDownload))
        moduleDownload->reply->abort(); // finishes the download at once
}

void Student::onDownloadModuleProgress(qint64 received, qint64 total)
{
    if (!moduleDownload || sender() != moduleDownload->reply)
        return;
    // Until the server has told the size there is no share to give.
    const int percent = total > 0 ? int(double(received) / double(total) * 100.0) : 0;
    const ListenerEventArgs args{{"downloadFile", moduleDownload->filePath.AfterLast('/', false)},
                                 {"percentDownloaded", jovString::stringFromInt(percent)}};
    // A page's download, its file named by the page: what the event's
    // listeners do with the name is the page's doing.
    jovTools::pageaccess::runAsPageWhen(
        moduleDownload->forPage, [&] { jovTools::Broadcaster::Broadcast("downloadprogress", "ALL_MODELS", args); });
}

void Student::onDownloadModuleFinished()
{
    if (!moduleDownload || sender() != moduleDownload->reply)
        return;
    if (moduleDownload->refusal.IsEmpty())
        writeArrivedData(*moduleDownload);

    // The download ends here: later requests may start a new one while the
    // page is answered.
    std::unique_ptr<DownloadModuleCall> call(moduleDownload);
    moduleDownload = nullptr;
    QNetworkReply *reply = call->reply;
    disconnect(reply, nullptr, this, nullptr);
    network->getSslErrors(reply);

    const jovString &path = call->filePath;
    const jovString folder = path.BeforeLast('/', true);
    const jovString fileName = path.AfterLast('/', false);
    const jovString module = moduleOfArchive(fileName);
    const QString archive = path.toQString();

    int status = 0;
    jovString response;
    jovString error;
    bool succeeded = false;
    call->file->close();
    if (call->timedOut) {
        reportRefusedArchive(path, jovString("the download did not finish within ")
                                       + jovString::stringFromInt(ModuleUpdater::updateDeadlineMillis()) + " ms");
        status = 408;
        error = "Download timeout";
    } else if (!call->refusal.IsEmpty()) {
        reportRefusedArchive(path, call->refusal);
        status = 382;
        error = jovString("Archive not verified: ") + fileName;
    } else if (reply->error() != QNetworkReply::NoError) {
        switch (reply->error()) {
        case QNetworkReply::TimeoutError:
            status = 408;
            error = "Download timeout";
            break;
        case QNetworkReply::OperationCanceledError:
            status = 380;
            error = "Aborted download";
            break;
        default: {
            const QVariant code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            status = code.isValid() ? code.toInt() : 0;
            error = jovString(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
            break;
        }
        }
    } else {
        // Nothing is unpacked that the manifest does not vouch for.
        const auto entry = ModuleUpdater::sUpdateInfoMap.find(module);
        const jovString refusal = entry == ModuleUpdater::sUpdateInfoMap.end()
                                      ? jovString("The update manifest has no entry for ") + module
                                      : ModuleUpdater::verifyArchive(path, entry->second, module);
        if (!refusal.IsEmpty()) {
            reportRefusedArchive(path, refusal);
            status = 382;
            error = jovString("Archive not verified: ") + fileName;
        } else if (!jovTools::jovZipUtils::unzip(path, folder)) {
            status = 382;
            error = jovString("Unable to unzip: ") + path;
        } else {
            status = 200;
            response = jovString("{\"moduleDirectory\": ") + jsonText(path.BeforeLast('.', false)) + "}";
            succeeded = true;
        }
    }
    // The archive never stays: unpacked, or not vouched for.
    QFile::remove(archive);

    call->file->deleteLater();
    call->file = nullptr;
    reply->deleteLater();
    call->reply = nullptr;

    if (!succeeded && !module.IsEmpty() && module == jovTools::programkeys::text("startup.lab")
        && VornikApp::app)
        VornikApp::app->fallbackToBaseModule();
    answerDownloadPage(call->bridge, call->page, status, response, error, call->callback);
}

void Student::cancelDownloadModule()
{
    if (moduleDownload && moduleDownload->reply)
        moduleDownload->reply->abort();
}

void Student::releaseModuleDownload()
{
    if (!moduleDownload)
        return;
    std::unique_ptr<DownloadModuleCall> call(moduleDownload);
    moduleDownload = nullptr;
    if (call->reply) {
        disconnect(call->reply, nullptr, this, nullptr);
        call->reply->abort();
        call->reply->deleteLater();
    }
    if (call->file) {
        call->file->close();
        call->file->remove();
        delete call->file;
    }
}

} // namespace vornik
