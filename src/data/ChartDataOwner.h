#pragma once
// A chart series or table whose data sets can be chosen for export, found by
// an id in a registry that only points to the owners.

#include "jovTools/text/jovString.h"

#include <map>
#include <vector>

namespace vornik {

class ChartDataOwner
{
public:
    // Files the owner under the id, hiding an owner filed there before; an
    // empty id files nothing.
    explicit ChartDataOwner(const jovTools::jovString &id);
    virtual ~ChartDataOwner();

    ChartDataOwner(const ChartDataOwner &) = delete;
    ChartDataOwner &operator=(const ChartDataOwner &) = delete;

    // Each selection is "INDEX:" followed by a set number from 1, or a set label.
    void setDataSelections(const std::vector<jovTools::jovString> &selections) { mDataSelections = selections; }
    // A non-empty text is split at every "," (words kept as they are, empty
    // ones too); the empty text clears the selections.
    void setDataSelections(const jovTools::jovString &selections);
    const std::vector<jovTools::jovString> &getDataSelections() const { return mDataSelections; }

    static ChartDataOwner *getChartDataOwner(const jovTools::jovString &id);

protected:
    // Files the owner under an id learnt after construction (a view's id read
    // from its description), hiding an owner filed there before.
    void fileChartDataOwner(const jovTools::jovString &id);

private:
    static std::map<jovTools::jovString, ChartDataOwner *> &ownerMap();

    std::vector<jovTools::jovString> mDataSelections;
};

} // namespace vornik
