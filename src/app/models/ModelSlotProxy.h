#pragma once
// Watches one model's running step and hands its end back to the registry's
// owner on the main thread.

#include <QFutureWatcher>
#include <QObject>

namespace ZylModel {
class VisibleModel;
}

namespace vornik {

class ModelSlotProxy : public QObject
{
    Q_OBJECT
public:
    explicit ModelSlotProxy(ZylModel::VisibleModel *model);
    ~ModelSlotProxy() override;

    QFutureWatcher<ZylModel::VisibleModel *> *watcher() { return mWatcher; }
    ZylModel::VisibleModel *model() const { return mModel; }

public Q_SLOTS:
    void onModelStepFinished();

private:
    QFutureWatcher<ZylModel::VisibleModel *> *mWatcher;
    ZylModel::VisibleModel *mModel;
};

} // namespace vornik
