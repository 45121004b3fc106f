#pragma once
// The module download a student runs for a page (Student::downloadModule):
// the page to answer, the archive file being written and the running request.

#include "online/course/CoursePage.h"
#include "jovTools/text/jovString.h"

#include <QNetworkReply>
#include <QPointer>

class QFile;

namespace vornik {

class DownloadModuleCall
{
public:
    explicit DownloadModuleCall(CoursePage *bridge) : bridge(bridge), page(bridge ? bridge->handle() : CoursePage::Handle())
    {
    }

    // The page to answer (not owned) and whether it is still alive.
    CoursePage *bridge = nullptr;
    CoursePage::Handle page;
    // The full path of the archive being written.
    jovTools::jovString filePath;
    // The running request; released (deferred) when the download ends.
    // Cleared when its access manager deletes it first (at quitting).
    QPointer<QNetworkReply> reply;
    jovTools::jovString callback;
    // The archive, open for writing; owned.
    QFile *file = nullptr;
    // The archive's size in the update manifest, and what has been written.
    qint64 expectedSize = 0;
    qint64 written = 0;
    // Why the arriving archive was refused before its end; empty while not.
    jovTools::jovString refusal;
    // Set when the download ran past its deadline and was stopped.
    bool timedOut = false;
    // Started while a page scope was open: its events are the page's.
    bool forPage = false;
};

} // namespace vornik
