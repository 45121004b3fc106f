/*
 * Runs one text write on its own thread and reports the outcome by signal, with a static mutex
 * keeping the writes of different instances apart. An operation other than "write" reports false.
 */
#include "jovTools/files/jovTextFileThread.h"

#include "jovTools/files/jovTextFile.h"

namespace vornik {

QMutex jovTextFileThread::sMutex;

jovTextFileThread::jovTextFileThread(jovTools::jovString operation, jovTools::jovString path,
                                     jovTools::jovString text)
    : mOperation(operation.ToLower())
    , mPath(path)
    , mText(text)
{
}

void jovTextFileThread::run()
{
    QMutexLocker lock(&sMutex);
    bool success = false;
    if (mOperation == "write") {
        // writeTextToFile changes its arguments, so it gets copies and the signal carries the path
        // as given.
        jovTools::jovString path = mPath;
        jovTools::jovString text = mText;
        success = jovTools::jovTextFile::writeTextToFile(path, text, false, jovTools::jovString(), jovTools::jovString());
    }
    // The lock is still held here, so a directly connected slot delays other writers.
    Q_EMIT textFileOperationFinished(success, mOperation.toQString(), mPath.toQString());
}

} // namespace vornik
