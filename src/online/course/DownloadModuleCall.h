#pragma once
// The module download a student runs for a page (Student::downloadModule):
// the page to answer, the archive file being written and the running request.

#include "online/course/CoursePage.h"
#include "jovTools/text/jovString.h"

class QFile;
class QNetworkReply;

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
    QNetworkReply *reply = nullptr;
    jovTools::jovString callback;
    // The archive, open for writing; owned.
    QFile *file = nullptr;
};

} // namespace vornik
