#pragma once
// Performs a list of action strings, each for its model, when a toolkit signal
// connected to doActions() fires; then removes itself unless it has a parent
// and was asked to stay.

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

    void addAction(const jovTools::jovString &text, ZylModel::VisibleModel *model);

Q_SIGNALS:
    void actionsLaunched();

public Q_SLOTS:
    void doActions();

private:
    bool mDeleteAfterUse;
    std::vector<jovTools::jovString> mActions;
    std::vector<ZylModel::VisibleModel *> mModels;
};

} // namespace vornik
