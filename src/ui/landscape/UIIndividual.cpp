/*
 * Keeps a snapshot of one individual for drawing, together with its composed image names and the
 * size of its first picture. Construction and reset copy the model state through initFrom;
 * cacheImageNamesForIndex later sets the rotation and has the drawing tool compose the names. The
 * size is remembered per scale and store generation, and code that may change the name lists must
 * clear mSizeKnown, or hit tests would use an old size.
 */
#include "ui/landscape/UIIndividual.h"

#include "model/core/Individual.h"
#include "model/core/Species.h"
#include "ui/landscape/DrawTool.h"
#include "ui/landscape/Landscape.h"

using jovTools::jovString;

namespace vornik {

// With a null individual only the pointer is set, so reset has to clear the other fields before
// calling this.
void UIIndividual::initFrom(ZylModel::Individual *individual)
{
    mIndividual = individual;
    if (!individual)
        return;
    mModelPosition = individual->getPosition();
    mSpecies = individual->getSpecies();
    if (mSpecies)
        mSpeciesName = mSpecies->getName();
    mAlive = individual->isAlive();
}

UIIndividual::UIIndividual(ZylModel::Individual *individual, Landscape *landscape) : mLandscape(landscape)
{
    initFrom(individual);
    if (landscape) {
        // Needs the model position that initFrom has just copied.
        mViewPosition = landscape->convertToClient(mModelPosition);
        mModel = landscape->getModel();
        mSequenceName = landscape->getSequenceName();
        // No sequence carries the empty name.
        if (individual && !mSequenceName.IsEmpty())
            mSequence = individual->getSequence1(mSequenceName);
    }
    mLive = true;
}

UIIndividual::UIIndividual(ZylModel::Individual *individual, ZylModel::VisibleModel *model,
                           const jovString &sequenceName)
    : mSequenceName(sequenceName), mModel(model)
{
    initFrom(individual);
    if (individual && !sequenceName.IsEmpty())
        mSequence = individual->getSequence1(sequenceName);
    mLive = true;
}

void UIIndividual::reset(ZylModel::Individual *individual, Landscape *landscape)
{
    mSizeKnown = false;
    mViewPosition = jovTools::jovPosition();
    mSelected = false;
    mSelectionCandidate = false;
    mSpecies = nullptr;
    mSpeciesName = jovString();
    mRotation = 0.0f;
    mSequence.clear();
    mAlive = false;
    mDeleted = false;
    mSequenceName = jovString();
    mModel = nullptr;
    mLandscape = landscape;
    mLastDrawnScale = '-';
    // The entries stay, with their lists emptied, so that their storage is reused. For such a
    // scale getImageNames returns an empty list instead of null; getPictureSize treats both as no
    // picture.
    for (ScaleNames &entry : mImageNames) {
        entry.normal.clear();
        entry.selected.clear();
    }
    initFrom(individual);
    if (landscape) {
        mViewPosition = landscape->convertToClient(mModelPosition);
        mModel = landscape->getModel();
        mSequenceName = landscape->getSequenceName();
        if (individual && !mSequenceName.IsEmpty())
            mSequence = individual->getSequence1(mSequenceName);
    }
    mLive = true;
}

// The remembered size is not copied, so the copy looks it up again on first use. The pointers are
// shared with the original, not cloned.
UIIndividual::UIIndividual(const UIIndividual &other)
    : mIndividual(other.mIndividual), mViewPosition(other.mViewPosition), mModelPosition(other.mModelPosition),
      mSelected(other.mSelected), mSelectionCandidate(other.mSelectionCandidate), mSpecies(other.mSpecies),
      mSpeciesName(other.mSpeciesName), mRotation(other.mRotation), mSequence(other.mSequence),
      mAlive(other.mAlive), mDeleted(other.mDeleted), mSequenceName(other.mSequenceName), mModel(other.mModel),
      mLandscape(other.mLandscape), mLastDrawnScale(other.mLastDrawnScale), mLive(true),
      mImageNames(other.mImageNames)
{
}

UIIndividual::~UIIndividual()
{
    mImageNames.clear();
    mLive = false;
}

bool UIIndividual::getPictureSize(char scale, jovTools::jovPosition *size)
{
    DrawTool *tool = DrawTool::getDrawTool();
    const unsigned long generation = tool->getStoreGeneration();
    // A change of scale or of the store's generation also makes the remembered size stale.
    if (!mSizeKnown || mSizeScale != scale || mSizeGeneration != generation) {
        const ImageNames *names = getImageNames(scale, false);
        // Having no picture is remembered too, with a zero size, so repeated calls do not search
        // again.
        mSizeHasPicture = names && !names->empty();
        mSize = mSizeHasPicture ? tool->getImageSize(names->front()) : jovTools::jovPosition(0.0f, 0.0f);
        mSizeScale = scale;
        // getImageSize may load the picture, which changes the store.
        mSizeGeneration = tool->getStoreGeneration();
        mSizeKnown = true;
    }
    *size = mSize;
    return mSizeHasPicture;
}

void UIIndividual::cacheImageNamesForIndex(char scale)
{
    mSizeKnown = false;
    DrawTool *tool = DrawTool::getDrawTool();
    // Without a model or an individual the earlier rotation stays.
    if (mModel && mIndividual)
        mRotation = tool->orientationOf(mModel, mSpeciesName, mIndividual);
    tool->getIndividualImageNames(this, scale);
}

const UIIndividual::ImageNames *UIIndividual::getImageNames(char scale, bool selected) const
{
    // The pointer returned here leads into mImageNames and may dangle once imageNamesFor adds
    // another scale.
    for (const ScaleNames &entry : mImageNames) {
        if (entry.scale == scale)
            return selected ? &entry.selected : &entry.normal;
    }
    return nullptr;
}

UIIndividual::ImageNames &UIIndividual::imageNamesFor(char scale, bool selected)
{
    // The caller may change the list.
    mSizeKnown = false;
    for (ScaleNames &entry : mImageNames) {
        if (entry.scale == scale)
            return selected ? entry.selected : entry.normal;
    }
    // Growing the vector can move its entries, so references obtained earlier for other scales
    // must not be used after this.
    mImageNames.push_back(ScaleNames{scale, {}, {}});
    return selected ? mImageNames.back().selected : mImageNames.back().normal;
}

} // namespace vornik
