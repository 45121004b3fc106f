#pragma once
// The fossil record ("FossilRecordView"): a grid of pictures, one column per
// model site and one row per listed timestep, the first timestep at the
// bottom like the oldest layer of rock. At each listed timestep a model
// sampler takes one sample per site; once every timestep is sampled the grid
// fills: each cell shows the first individual sampled there with the
// "changed" picture when it differs from every individual sampled at an
// earlier timestep, with the "unchanged" one when it repeats one. A double
// click on a picture opens the individual's info window. Each row is labelled
// with its timestep at the grid's left.
//
// Element "FossilRecordView" (besides the view's, panel's and do-stepper's):
//   "Timestep" (repeated)  a sampled timestep and a row
//   "Site" (repeated)      a model site name and a column
//   "ModelSampler"         the sampler; required
//   "ComparisonTrait"      (repeated) the traits compared; none: all traits
//   "GridRect"             the grid in view coordinates
//   "ChangedImage", "UnchangedImage", "InfoWindowConfigName"   required
//   "TimestepLabelFont"    the row labels' font (else the view's)
// A missing required element is alerted, naming the view and the element,
// and no grid is laid out.
// Main thread only.

#include "data/DoStepper.h"
#include "data/ModelUser.h"
#include "jovTools/packets/jovDataPacket.h"
#include "jovTools/spatial/jovRect.h"
#include "jovTools/ui/AbstractInterfacePanel.h"
#include "jovTools/ui/jovSmartImage.h"
#include "jovTools/ui/jovView.h"
#include "ui/shell/InfoViewParent.h"

#include <map>
#include <memory>
#include <vector>

namespace ZylModel {
class Individual;
class ModelSampler;
class SimulationSite;
} // namespace ZylModel

namespace vornik {

class FossilRecordView;
class UIIndividual;

// One cell's picture: neither draggable nor deletable; a double click opens
// the info window of its individual.
class FossilRecordSmartImage : public jovTools::jovSmartImage, public ModelUser
{
public:
    FossilRecordSmartImage(FossilRecordView *view, const jovTools::jovString &id, ZylModel::Individual *individual,
                           ZylModel::SimulationSite *site, ZylModel::VisibleModel *model);
    ~FossilRecordSmartImage() override;

    void onDoubleClick(jovTools::jovPosition p, bool shift, bool control, jovTools::jovView *view) override;
    void onMouseMove(jovTools::jovPosition, bool, bool, jovTools::jovView *) override {}

    UIIndividual *getDrawnIndividual() const { return mIndividual.get(); }
    ZylModel::SimulationSite *getSite() const { return mSite; }

private:
    FossilRecordView *mFossilView;
    std::unique_ptr<UIIndividual> mIndividual;
    ZylModel::SimulationSite *mSite;
};

class FossilRecordView : public jovTools::jovView,
                         public DoStepper,
                         public ModelUser,
                         public AbstractInterfacePanel,
                         public InfoViewParent
{
public:
    FossilRecordView(jovTools::jovViewable *parent, jovTools::jovGraphicsTool *tool, jovTools::jovXMLElement *element);
    ~FossilRecordView() override;

    void configureWithXML(jovTools::jovXMLElement *element) override;
    void draw() override;
    void listen(ListenerEvent event, void *source) override;
    void updateDoStepper() override;
    void redrawDoStepper() override;

    void clearFossilData();
    void layoutFossils();
    FossilRecordSmartImage *getSmartImageForCell(int row, int column);

    const std::vector<int> &getTimesteps() const { return mTimesteps; }
    const std::vector<ZylModel::SimulationSite *> &getSites() const { return mSites; }
    const std::vector<jovTools::jovSmartImage *> &getCellImages() const { return mCellImages; }
    const jovTools::jovRect &getGridRect() const { return mGridRect; }
    const jovTools::jovString &getLabelFont() const { return mLabelFont; }
    const jovTools::jovString &getInfoWindowConfigName() const { return mInfoWindowConfigName; }
    // Whether every required element was given.
    bool isComplete() const { return mComplete; }
    // The centre of a row's label (its right end 4 pixels left of the grid).
    jovTools::jovPosition labelPoint(int row) const;

private:
    std::vector<int> mTimesteps;
    std::vector<ZylModel::SimulationSite *> mSites;
    std::unique_ptr<ZylModel::ModelSampler> mSampler;
    jovTools::jovRect mGridRect;
    jovTools::jovString mChangedImageName;
    jovTools::jovString mUnchangedImageName;
    jovTools::jovString mInfoWindowConfigName;
    std::map<ZylModel::SimulationSite *, std::vector<std::unique_ptr<jovTools::jovDataPacket>>> mSamples;
    std::vector<jovTools::jovSmartImage *> mCellImages;
    std::vector<jovTools::jovString> mComparisonTraits;
    jovTools::jovString mLabelFont;
    bool mComplete = false;
};

} // namespace vornik
