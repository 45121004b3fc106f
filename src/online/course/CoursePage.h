#pragma once
// A page that asks the course client for work and is answered later. The
// page bridge of the lab interface derives from it; the course client keeps
// a page only as a pointer with its liveness handle and answers it through
// handleCallback while it is alive. Main thread only.

#include "jovTools/text/jovString.h"

#include <QMap>
#include <QString>
#include <QVariant>

#include <memory>

namespace vornik {

class CoursePage
{
public:
    // Tells whether the page a handle was taken from is still alive.
    using Handle = std::weak_ptr<const void>;

    CoursePage();
    virtual ~CoursePage();
    CoursePage(const CoursePage &) = delete;
    CoursePage &operator=(const CoursePage &) = delete;

    // Answers the page's pending request under the callback id (nothing for
    // an empty id): resolved with the response for a status of 200 to 299,
    // otherwise rejected. `properties` travel with the answer ("path",
    // "timestamp", "restId", "source"); `qtCode` is the network error code
    // (below 0: none) and `qtError` its text.
    virtual void handleCallback(int status, const jovTools::jovString &response, const jovTools::jovString &error,
                                const jovTools::jovString &callbackId, QMap<QString, QVariant> &properties,
                                int qtCode, const jovTools::jovString &qtError) = 0;

    Handle handle() const { return mAlive; }
    static bool isActive(const Handle &handle) { return !handle.expired(); }

private:
    std::shared_ptr<const void> mAlive;
};

} // namespace vornik
