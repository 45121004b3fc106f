#pragma once
// The drawn proxy of one model individual: where it is in model and view
// coordinates, whether it is selected, how it is turned, and the image names
// of its picture per draw-scale character (a normal and a selected list,
// layers from the lowest up), composed by the lab drawing tool when the
// proxy is cached for a scale. The landscape makes one per living individual
// of its shown site at each refresh; the lab's tool views make their own.
// Main thread only.

#include "jovTools/spatial/jovPosition.h"
#include "jovTools/text/jovString.h"

#include <vector>

namespace ZylModel {
class Individual;
class Species;
class VisibleModel;
} // namespace ZylModel

namespace vornik {

class Landscape;

class UIIndividual
{
public:
    using ImageNames = std::vector<jovTools::jovString>;

    // For a landscape (may be null): its view position is the landscape's
    // conversion of the individual's position, and the model and sequence
    // name are the landscape's.
    UIIndividual(ZylModel::Individual *individual, Landscape *landscape);
    // Outside a landscape: the view position keeps its default.
    UIIndividual(ZylModel::Individual *individual, ZylModel::VisibleModel *model,
                 const jovTools::jovString &sequenceName);
    UIIndividual(const UIIndividual &other);
    UIIndividual &operator=(const UIIndividual &) = delete;
    virtual ~UIIndividual();

    // Makes the proxy over for another individual of the landscape, as the
    // constructor would: unselected, upright, no pictures composed (the
    // lists keep their storage for the next composition).
    void reset(ZylModel::Individual *individual, Landscape *landscape);

    // Sets the rotation from the individual's orientation trait and composes
    // both image-name lists for the scale character (the lab drawing tool).
    void cacheImageNamesForIndex(char scale);

    // The list for the scale character; null when none was composed.
    const ImageNames *getImageNames(char scale, bool selected) const;
    // The list for the scale character, made empty when absent.
    ImageNames &imageNamesFor(char scale, bool selected);
    // True from construction until destruction.
    bool isLive() const { return mLive; }
    // The size of the first picture of the scale's list in the lab drawing
    // tool's store; false when the list is absent or empty. Remembered until
    // the lists or the store change.
    bool getPictureSize(char scale, jovTools::jovPosition *size);
    // The same with the store's generation (DrawTool::getStoreGeneration)
    // given: no look-up while remembered.
    bool getPictureSize(char scale, unsigned long storeGeneration, jovTools::jovPosition *size)
    {
        if (mSizeKnown && mSizeScale == scale && mSizeGeneration == storeGeneration) {
            *size = mSize;
            return mSizeHasPicture;
        }
        return getPictureSize(scale, size);
    }

    ZylModel::Individual *mIndividual = nullptr;
    jovTools::jovPosition mViewPosition;
    jovTools::jovPosition mModelPosition;
    bool mSelected = false;
    bool mSelectionCandidate = false;

private:
    // getPictureSize's memory, beside the position the hit tests read.
    bool mSizeKnown = false;
    bool mSizeHasPicture = false;
    char mSizeScale = 0;
    unsigned long mSizeGeneration = 0;
    jovTools::jovPosition mSize;

public:
    ZylModel::Species *mSpecies = nullptr;
    jovTools::jovString mSpeciesName;
    float mRotation = 0.0f; // degrees, counter-clockwise on the screen
    std::vector<char> mSequence;
    // The individual was alive when the proxy was made; cleared when the
    // landscape deletes it.
    bool mAlive = false;
    // A deletion that waits for the model to finish its step.
    bool mDeleted = false;
    jovTools::jovString mSequenceName;
    ZylModel::VisibleModel *mModel = nullptr;
    Landscape *mLandscape = nullptr;
    // The scale last drawn with; '-' when the last draw drew nothing.
    char mLastDrawnScale = '-';

private:
    struct ScaleNames
    {
        char scale;
        ImageNames normal;
        ImageNames selected;
    };
    void initFrom(ZylModel::Individual *individual);

    bool mLive = false;
    // Few scales per proxy: a short list beats a map.
    std::vector<ScaleNames> mImageNames;
};

} // namespace vornik
