#pragma once
// One whole-file text write on a thread of its own. Writer threads perform
// their writes one at a time. The caller connects finished() to deleteLater()
// and starts the thread.

#include "jovTools/text/jovString.h"

#include <QMutex>
#include <QThread>

namespace vornik {

class jovTextFileThread : public QThread
{
    Q_OBJECT
public:
    // The operation is kept lower-cased; only "write" is known.
    jovTextFileThread(jovTools::jovString operation, jovTools::jovString path, jovTools::jovString text);

Q_SIGNALS:
    void textFileOperationFinished(bool success, QString operation, QString path);

protected:
    void run() override;

private:
    static QMutex sMutex;

    jovTools::jovString mOperation;
    jovTools::jovString mPath;
    jovTools::jovString mText;
};

} // namespace vornik
