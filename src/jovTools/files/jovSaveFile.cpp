#include "jovTools/files/jovSaveFile.h"

#include <QSaveFile>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace jovTools {

bool commitSaveFile(QSaveFile &file)
{
    if (!file.isOpen())
        return false;
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        return false;
    }
#ifdef Q_OS_UNIX
    // On the disk before it takes the target's name. A file system that
    // cannot sync (EINVAL, EROFS) is no failure of the save.
    const int descriptor = file.handle();
    if (descriptor >= 0 && ::fsync(descriptor) != 0 && errno != EINVAL && errno != EROFS) {
        file.cancelWriting();
        return false;
    }
#endif
    return file.commit();
}

} // namespace jovTools
