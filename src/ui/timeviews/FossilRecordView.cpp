/*
 * Gathers one sampler packet per site on each do-stepper update and turns them into a grid of
 * pictures once there are as many samples as listed timesteps. Samples carry no timestep of their
 * own here: the i-th sample of a site belongs to row i, purely by order of arrival. Pictures and
 * samples are dropped together on reconfiguring, on a simulation reset and on destruction, after
 * which collecting starts again from the first row.
 */
#include "ui/timeviews/FossilRecordView.h"

#include "jovTools/base/jovPrompt.h"
#include "jovTools/events/Listener.h"
#include "jovTools/ui/jovElementReading.h"
#include "jovTools/ui/jovGraphicsTool.h"
#include "jovTools/spatial/jovCloneableObject.h"
#include "jovTools/xml/jovXMLElement.h"
#include "model/core/Individual.h"
#include "model/core/ModelSite.h"
#include "model/core/SimulationSite.h"
#include "model/core/VisibleModel.h"
#include "model/stat/ModelSampler.h"
#include "ui/infowindow/InfoWindow.h"
#include "ui/landscape/UIIndividual.h"
#include "ui/shell/MainFrame.h"

#include <QCursor>

namespace vornik {

using jovTools::jovPosition;
using jovTools::jovString;
using jovTools::jovXMLElement;
using namespace jovTools::elementreading;

namespace {

// Null for a missing packet and also when the object under the default key is not an Individual;
// callers treat both as an empty cell.
ZylModel::Individual *firstIndividual(const jovTools::jovDataPacket *packet)
{
    if (!packet)
        return nullptr;
    return dynamic_cast<ZylModel::Individual *>(packet->getObjectData(jovTools::jovDataPacket::kDefaultKey));
}

} // namespace

// ---------------------------------------------------------------------------
// a cell's picture

FossilRecordSmartImage::FossilRecordSmartImage(FossilRecordView *view, const jovString &id,
                                               ZylModel::Individual *individual, ZylModel::SimulationSite *site,
                                               ZylModel::VisibleModel *model)
    : jovSmartImage(view, id, false), ModelUser(model), mFossilView(view),
      mIndividual(new UIIndividual(individual, model, jovString())), mSite(site)
{
    dragMode = DragNone;
    // clearFossilData deletes the pictures through mCellImages, so one deleted elsewhere would
    // leave a stale pointer in that list.
    deletable = false;
}

// Defined here because the header only forward-declares UIIndividual, and the unique_ptr needs the
// complete type to delete it.
FossilRecordSmartImage::~FossilRecordSmartImage() = default;

void FossilRecordSmartImage::onDoubleClick(jovPosition p, bool, bool, jovTools::jovView *)
{
    // The configuration is looked up at each click under the view's current name; when there is
    // none, no window opens.
    jovXMLElement *config = InfoWindow::getInfoConfig(mFossilView->getInfoWindowConfigName());
    if (!config)
        return;
    jovTools::jovViewable *parent = MainFrame::existingFrame();
    InfoWindow::showInfoWindowForIndividual(parent, mFossilView->getDrawTool(), config, getModel(),
                                            mFossilView->clientToScreen(p), mIndividual.get(), mSite);
}

// ---------------------------------------------------------------------------
// the view

FossilRecordView::FossilRecordView(jovTools::jovViewable *parent, jovTools::jovGraphicsTool *tool,
                                   jovXMLElement *element)
    : jovView(parent, tool, true), DoStepper(this), ModelUser(nullptr), AbstractInterfacePanel(this, nullptr)
{
    addViewableType("FossilRecordView");
    addViewableType("InfoViewParent");
    setAllowAutoSelectMode(false);
    addContextMenuOption("Copy View", nullptr);
    addContextMenuOption("Print", nullptr);
    FossilRecordView::configureWithXML(element);
    // Registered after configuring, because the model id comes from the description and ModelUser
    // started out with a null model.
    Listener::registerListener("SimulationReset", this, getModelId());
}

FossilRecordView::~FossilRecordView()
{
    // The pictures are held by raw pointers, which destroying the members would not free.
    clearFossilData();
}

void FossilRecordView::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    jovView::configureWithXML(element);
    ModelUser::configureWithXML(element);
    AbstractInterfacePanel::configureWithXML(element);
    DoStepper::configureWithXML(getViewId(), element);

    // Has to run before mSamples is cleared: that frees the packets, whose individuals the
    // pictures still refer to.
    clearFossilData();
    mTimesteps.clear();
    mSites.clear();
    mSamples.clear();
    mComparisonTraits.clear();
    ZylModel::VisibleModel *model = getModel();
    for (jovXMLElement *child : element->getAllChildren()) {
        const jovString name = child->getName();
        if (name == "Timestep") {
            // The order of the elements is kept and becomes the row order. Labels fit their
            // samples only if the timesteps are listed in the order in which they are reached.
            mTimesteps.push_back(int(child->getIntValue(false)));
        } else if (name == "Site" && model) {
            const jovString siteName = child->getValue(false);
            ZylModel::ModelSite *site = model->getModelSite(siteName);
            ZylModel::SimulationSite *running = site ? site->getSimulationSite() : nullptr;
            if (running) {
                mSites.push_back(running);
                // The bare subscript creates the site's empty sample list.
                mSamples[running];
            } else {
                jovTools::jovPrompt::alert("FossilRecordView::configureWithXML Error: model site unknown: " + siteName,
                                           jovString());
            }
        } else if (name == "ComparisonTrait") {
            mComparisonTraits.push_back(child->getValue(false));
        }
    }

    // Every required element, each missing one named.
    std::vector<jovString> missing;
    // The old sampler goes first, so a new description without a "ModelSampler" counts as
    // incomplete instead of reusing it.
    mSampler.reset();
    if (jovXMLElement *sampler = firstChild(element, "ModelSampler")) {
        std::vector<jovString> errors;
        mSampler.reset(ZylModel::ModelSampler::makeSampler(sampler, model, &errors));
    }
    // This also covers an element from which makeSampler made nothing.
    if (!mSampler)
        missing.push_back("ModelSampler");
    mGridRect = jovTools::jovRect(firstChild(element, "GridRect"), true);
    // An absent element leaves the earlier value in place and adds its name to the missing ones.
    auto required = [&](const char *name, jovString *value) {
        if (jovXMLElement *child = firstChild(element, name))
            *value = child->getValue(false);
        else
            missing.push_back(name);
    };
    required("ChangedImage", &mChangedImageName);
    required("UnchangedImage", &mUnchangedImageName);
    required("InfoWindowConfigName", &mInfoWindowConfigName);
    if (jovXMLElement *font = firstChild(element, "TimestepLabelFont"))
        mLabelFont = font->getValue(false);
    for (const jovString &name : missing)
        jovTools::jovPrompt::alert("FossilRecordView::configureWithXML Error: missing " + name,
                                   "FossilRecordView " + getViewId() + ": the element \"" + name
                                       + "\" is required.");
    // This flag gates both sampling and layout.
    mComplete = missing.empty();
}

void FossilRecordView::listen(ListenerEvent event, void *source)
{
    jovView::listen(event, source);
    if (event.isEvent("simulationreset")) {
        // Sites, timesteps and sampler are kept, so the next update fills the first row again.
        clearFossilData();
        updateViewable();
    }
}

void FossilRecordView::updateDoStepper()
{
    ZylModel::VisibleModel *model = getModel();
    // mComplete also guarantees a sampler, which is used below without a check.
    if (!model || model->isProcessingStep() || !mComplete)
        return;
    for (ZylModel::SimulationSite *site : mSites) {
        auto packet = std::make_unique<jovTools::jovDataPacket>();
        // One sampler serves all sites, so it must be pointed at the site before it samples. The
        // result goes into a packet of its own, which stays in mSamples for later comparison.
        mSampler->setSite(site->getModelSite());
        mSampler->sample();
        mSampler->getCurrentDataValues(*packet);
        mSamples[site].push_back(std::move(packet));
    }
    // The last site is sampled at the end of the loop, so its count shows that the row is
    // finished. Testing for equality lays the grid out once: with 3 timesteps it happens on the
    // third update, while a fourth brings the count to 4 and adds no second set of pictures.
    if (!mSites.empty() && mSamples[mSites.back()].size() == mTimesteps.size())
        layoutFossils();
}

void FossilRecordView::redrawDoStepper()
{
    updateViewable();
}

void FossilRecordView::clearFossilData()
{
    // The pictures hold individuals of the packets: they go first.
    for (jovTools::jovSmartImage *image : mCellImages)
        delete image;
    mCellImages.clear();
    for (auto &entry : mSamples)
        entry.second.clear();
}

void FossilRecordView::layoutFossils()
{
    if (mTimesteps.empty() || mSites.empty() || !mComplete)
        return;
    // Cell sizes are cut to whole pixels: a width of 100 over 3 sites gives 33 and leaves one
    // pixel unused at the right.
    const int cw = int(mGridRect.width() / float(mSites.size()));
    const int ch = int(mGridRect.height() / float(mTimesteps.size()));
    for (size_t i = 0; i < mTimesteps.size(); ++i) {
        for (size_t j = 0; j < mSites.size(); ++j) {
            const int x = int(float(int(j) * cw) + mGridRect.minPoint.x + float(cw / 2));
            // Rows are counted upwards from the bottom edge: with that edge at 200 and a cell
            // height of 50, row 0 is centred at 175 and row 1 at 125.
            const int y = int(mGridRect.maxPoint.y - float(int(i) * ch) - float(ch / 2));
            FossilRecordSmartImage *picture = getSmartImageForCell(int(i), int(j));
            // A cell without an individual stays empty, and the others keep their places.
            if (!picture)
                continue;
            picture->setPosition(jovPosition(float(x), float(y)), false, false, false);
            picture->setDrawLayer(0);
            // This list is what lets clearFossilData delete the picture later.
            mCellImages.push_back(picture);
        }
    }
    updateViewable();
}

// Makes a new picture on each call, and layoutFossils records it for deletion. Null when the
// indices are out of range, the sample has not been taken yet, or it holds no individual.
FossilRecordSmartImage *FossilRecordView::getSmartImageForCell(int row, int column)
{
    if (row < 0 || column < 0 || size_t(row) >= mTimesteps.size() || size_t(column) >= mSites.size())
        return nullptr;
    ZylModel::SimulationSite *site = mSites[size_t(column)];
    const std::vector<std::unique_ptr<jovTools::jovDataPacket>> &samples = mSamples[site];
    if (size_t(row) >= samples.size())
        return nullptr;
    ZylModel::Individual *individual = firstIndividual(samples[size_t(row)].get());
    if (!individual)
        return nullptr;
    const jovString id = getViewId() + "_" + site->getName() + "_" + jovString::stringFromInt(mTimesteps[size_t(row)]);

    jovString imageName = mChangedImageName;
    // Row 0 has no earlier row and so gets the "changed" picture. Row 2 is compared with rows 0
    // and 1 across all sites, not just its own column, and the search ends at the first match.
    for (int r = 0; r < row && imageName == mChangedImageName; ++r) {
        for (ZylModel::SimulationSite *other : mSites) {
            const std::vector<std::unique_ptr<jovTools::jovDataPacket>> &earlier = mSamples[other];
            ZylModel::Individual *before = size_t(r) < earlier.size() ? firstIndividual(earlier[size_t(r)].get()) : nullptr;
            // An earlier cell without an individual counts neither as a match nor as a difference.
            if (!before)
                continue;
            const bool same = mComparisonTraits.empty() ? individual->hasSameTraitValues(before)
                                                        : individual->hasSameTraitValues(before, mComparisonTraits);
            if (same) {
                imageName = mUnchangedImageName;
                break;
            }
        }
    }
    auto *picture = new FossilRecordSmartImage(this, id, individual, site, getModel());
    picture->loadImage(imageName, jovString(), jovString());
    return picture;
}

jovPosition FossilRecordView::labelPoint(int row) const
{
    // The same whole-pixel height as in layoutFossils, so labels do not drift away from their rows
    // as the row number grows.
    const int ch = mTimesteps.empty() ? 0 : int(mGridRect.height() / float(mTimesteps.size()));
    // Row i holds timesteps[i] counted from the bottom; so does its label.
    return jovPosition(mGridRect.minPoint.x - 4.0f, mGridRect.maxPoint.y - (float(row) + 0.5f) * float(ch));
}

void FossilRecordView::draw()
{
    jovView::draw();
    jovTools::jovGraphicsTool *tool = getDrawTool();
    if (!tool)
        return;
    const jovString font = mLabelFont.IsEmpty() ? getFontName() : mLabelFont;
    // Depends on the timesteps alone, so the labels are drawn even before the grid has pictures.
    for (size_t i = 0; i < mTimesteps.size(); ++i)
        tool->drawText(jovString::stringFromInt(mTimesteps[i]), labelPoint(int(i)), font, jovTools::jovAlignRight,
                       jovTools::jovAlignCenter);
}

} // namespace vornik
