#pragma once
// A drawn table of model statistics: one row per entry, its label in a
// column of fixed width on the left and its value beside it. The values are
// taken after every model step and after the model events that change
// populations, never while the model steps. Each entry is also a read-only
// data holder whose value is the row's value text. Main thread only.

#include "data/DoStepper.h"
#include "data/ModelUser.h"
#include "jovTools/spatial/jovColor.h"
#include "jovTools/spatial/jovPosition.h"
#include "jovTools/ui/jovView.h"
#include "jovTools/values/jovDataHolder.h"

#include <memory>
#include <vector>

namespace jovTools {
class jovStat;
class jovStatLoader;
} // namespace jovTools

namespace vornik {

class StatTableEntry : public jovTools::jovDataHolder
{
public:
    // Reads "SigFigs" (else the default), loads "Stat" (else "SimStat")
    // through the loader (none: no statistic), alerts "Error" with the load
    // errors, then "TextColor", "Label" and the data-holder keys.
    StatTableEntry(jovTools::jovXMLElement *element, int defaultSigFigs, jovTools::jovStatLoader *loader);
    ~StatTableEntry() override;

    // The statistic's current values with the entry's significant figures;
    // an entry without a statistic keeps its text.
    void update();

    jovTools::jovString getData() override { return mValue; }
    // The value is read-only.
    void setData(jovTools::jovString) override {}

    const jovTools::jovString &getLabel() const { return mLabel; }
    const jovTools::jovColor &getTextColor() const { return mTextColor; }
    int getSigFigs() const { return mSigFigs; }
    jovTools::jovStat *getStatistic() const { return mStat.get(); }

private:
    jovTools::jovColor mTextColor{0.0f, 0.0f, 0.0f, 1.0f};
    jovTools::jovString mLabel;
    std::unique_ptr<jovTools::jovStat> mStat;
    jovTools::jovString mValue;
    int mSigFigs = 3;
};

class StatTable : public jovTools::jovView, public ModelUser, public DoStepper
{
    Q_OBJECT

public:
    StatTable(jovTools::jovViewable *parent, jovTools::jovGraphicsTool *tool, jovTools::jovXMLElement *element);
    ~StatTable() override;

    // The view's keys, the model, the do-stepper settings, the events
    // followed, "LabelWidth", "RowHeight", "DefaultSigFigs", the alignments
    // and the entries. Nothing for null.
    void configureWithXML(jovTools::jovXMLElement *element) override;
    void draw() override;
    void listen(ListenerEvent event, void *source) override;
    void updateDoStepper() override;
    void redrawDoStepper() override;

    // Where row i's label and value are drawn (their anchor points; the
    // alignment says which edge the point is).
    jovTools::jovPosition labelAnchor(int row);
    jovTools::jovPosition valueAnchor(int row);
    int getRowHeight();

    const std::vector<std::unique_ptr<StatTableEntry>> &getEntries() const { return mEntries; }
    int getLabelAlign() const { return mLabelAlign; }
    int getValueAlign() const { return mValueAlign; }

private:
    int rowCentre(int row);

    std::vector<std::unique_ptr<StatTableEntry>> mEntries;
    int mDefaultSigFigs = 3;
    int mLabelWidth = 0;
    int mRowHeight = -1;
    int mLabelAlign = 0;
    int mValueAlign = 0;
};

} // namespace vornik
