#pragma once
// Performs a list of action strings, each for its model, when a toolkit signal
// connected to doActions() fires; then removes itself unless it has a parent
// and was asked to stay. Each action is performed with the origin of whoever
// handed it over.

#include "jovTools/events/KeptAction.h"
#include "jovTools/text/jovString.h"

#include <QObject>

#include <vector>

namespace ZylModel {
class VisibleModel;
}

namespace vornik {

class SlotActionLauncher : public QObject
{
    Q_OBJECT
public:
    SlotActionLauncher(QObject *parent, bool deleteAfterUse);
    ~SlotActionLauncher() override;

    void addAction(const KeptAction &action, ZylModel::VisibleModel *model);

Q_SIGNALS:
    void actionsLaunched();

public Q_SLOTS:
    void doActions();

private:
    bool mDeleteAfterUse;
    std::vector<KeptAction> mActions;
    std::vector<ZylModel::VisibleModel *> mModels;
};

} // namespace vornik
