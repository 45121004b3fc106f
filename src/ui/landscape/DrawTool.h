#pragma once
// The lab's drawing tool: the one tool through which every view of a lab
// paints, and the toolkit's global drawing tool, so every named image of a lab
// lives in its image store. Besides what every drawing tool holds (images,
// fonts, the painter) it keeps, per model:
//  - the trait codes and orientation traits with which the pictures of
//    individuals are composed, by species;
//  - the species draw order: the species names, first drawn first.
// Under the null model key are kept the trait codes of individuals bound to
// no model and the draw order of every model without its own.
//
// The pictures of individuals: each proxy's picture is a list of image names
// (layers, lowest first) per draw-scale character, a normal and a selected
// one. The first layer is the species picture "<species>_<scale>" (with "S"
// after the scale when selected) with "_<code>" appended for each non-overlay
// trait code that gives a code; each overlay code adds the layer
// "<code>_<scale>". A landscape showing nucleotides of the species shows the
// single layer "Nucleo<letter>" (with "_sel" when selected) instead. Drawing
// takes the images from the store as they are (nothing is loaded then), turned
// by the individual's orientation trait.
//
// The single tool is made on first use and lives until the application quits;
// each lab load empties it and configures it from the lab's interface
// description. A magnifier makes a tool of its own besides.
// Main thread only.

#include "jovTools/spatial/jovPosition.h"
#include "jovTools/text/jovString.h"
#include "jovTools/ui/jovGraphicsTool.h"

#include <map>
#include <memory>
#include <vector>

namespace jovTools {
class jovXMLElement;
}
namespace ZylModel {
class Individual;
class Species;
class VisibleModel;
} // namespace ZylModel

namespace vornik {

class TraitCode;
class UIIndividual;

class DrawTool : public jovTools::jovGraphicsTool
{
public:
    using TraitCodeList = std::vector<std::unique_ptr<TraitCode>>;
    // Species name -> its trait codes, in order.
    using SpeciesTraitCodes = std::map<jovTools::jovString, TraitCodeList>;
    using SpeciesNames = std::vector<jovTools::jovString>;

    // A new lab drawing tool; with isGlobal it becomes the global drawing
    // tool. Only the single tool of getDrawTool and init is the lab's: a
    // magnifier's or loupe's own tool is made without the flag, so the lab's
    // tool stays the shared one.
    explicit DrawTool(bool isGlobal = true);
    // When this was the global tool and the single tool remains, the single
    // tool is the global tool again.
    ~DrawTool() override;

    DrawTool(const DrawTool &) = delete;
    DrawTool &operator=(const DrawTool &) = delete;

    // The single tool, made through init when there is none.
    static DrawTool *getDrawTool();
    // Makes the single tool when there is none; then empties its image store
    // and deletes its trait codes. Called at each lab load.
    static DrawTool *init();
    // Deletes the single tool, when there is one, and forgets it.
    static void release();

    // Deletes every trait code of every model and species.
    void clearTraitCodes();
    // Forgets every species draw order.
    void clearSpeciesDrawOrders();
    // Forgets the orientation traits of every model.
    void clearOrientationTraits();
    // Reads the lab settings among the children of one root element of the
    // interface description: first every "DrawTraitCodes" (loadTraitCodeXML);
    // then each "SpeciesDrawOrder" (its "Species" names, in order) replaces
    // the order of the model named by its "ModelId" (skipped when no model
    // has that id), or without "ModelId" the order of every model without its
    // own. The file the element was read from, when given, is kept with each
    // order for the messages that name the order's species.
    void configureWithXML(jovTools::jovXMLElement *element, const jovTools::jovString &file = jovTools::jovString());
    // One "DrawTraitCodes" element: for the model of its "ModelId" (the
    // default model without one; an id naming no model files the settings
    // under the null model), each "Species" (by "Name"; skipped without one)
    // may set an "OrientationTrait" and appends the codes of its "TraitCodes"
    // to the species' list. False only for a null element.
    bool loadTraitCodeXML(jovTools::jovXMLElement *element);
    // The model's own order, else the order for every model; null when
    // neither exists.
    const SpeciesNames *getSpeciesDrawOrder(ZylModel::VisibleModel *model) const;
    // The file of the order getSpeciesDrawOrder gives; empty when not known.
    jovTools::jovString getSpeciesDrawOrderFile(ZylModel::VisibleModel *model) const;

    // The trait codes of exactly that model by species; null when it has none.
    SpeciesTraitCodes *getTraitCodes(ZylModel::VisibleModel *model);
    // Appends the code to the model's list for the species, made when absent.
    void addTraitCode(ZylModel::VisibleModel *model, const jovTools::jovString &species,
                      std::unique_ptr<TraitCode> code);

    // Species name -> orientation trait name of exactly that model; null
    // when the model has none.
    const std::map<jovTools::jovString, jovTools::jovString> *
    getSpeciesOrientationTraitMap(ZylModel::VisibleModel *model) const;
    // The heading of the individual in degrees from its species' orientation
    // trait (radians) in that model; 0 without one.
    float orientationOf(ZylModel::VisibleModel *model, const jovTools::jovString &speciesName,
                        ZylModel::Individual *individual) const;

    // ---- pictures of individuals ----

    // "<species name>_<scale>", with "S" appended when selected.
    jovTools::jovString getSpeciesImageName(ZylModel::Species *species, bool selected, char scale);
    // Composes both image-name lists of the proxy for the scale character.
    void getIndividualImageNames(UIIndividual *individual, char scale);
    // Draws the proxy's layers for the scale (its selected list when it is
    // selected or a selection candidate) centred on its view position; true
    // when a layer was drawn. The other arguments are not used.
    bool drawIndividual(UIIndividual *individual, char scale, float unused = 0.0f,
                        const jovTools::jovPosition *position = nullptr, bool flag = false);
    // One new image (the caller owns it) of the proxy's normal layers for the
    // scale, each centred over the first; null when none is found.
    QImage *getCombinedImage(UIIndividual *individual, char scale);
    // The image stored under exactly the name; nothing is loaded. Null when
    // the store holds none.
    QImage *getStoredImage(const jovTools::jovString &name);
    // The greatest width and height of any layer drawIndividual drew.
    const jovTools::jovPosition &getLargestIndividualImage() const { return mLargestIndividualImage; }
    void resetLargestIndividualImage() { mLargestIndividualImage = jovTools::jovPosition(0.0f, 0.0f); }

protected:
    // Model -> species name -> the name of the quantitative trait that holds
    // the individual's heading, in radians.
    std::map<ZylModel::VisibleModel *, std::map<jovTools::jovString, jovTools::jovString>> mOrientationTraits;
    // The greatest width (x) and height (y), in pixels, of any image layer
    // drawn for an individual.
    jovTools::jovPosition mLargestIndividualImage{0.0f, 0.0f};

private:
    // The species picture names made lately, by species name and scale.
    struct SpeciesImageNames
    {
        jovTools::jovString species;
        char scale;
        jovTools::jovString normal;
        jovTools::jovString selected;
    };
    const SpeciesImageNames &speciesImageNames(const jovTools::jovString &species, char scale);

    std::map<ZylModel::VisibleModel *, std::unique_ptr<SpeciesTraitCodes>> mTraitCodes;
    std::vector<SpeciesImageNames> mSpeciesImageNames;
    // The image found last by name, while the store has not changed.
    jovTools::jovString mLookupName;
    QImage *mLookupImage = nullptr;
    unsigned long mLookupGeneration = 0;
    std::map<ZylModel::VisibleModel *, SpeciesNames> mSpeciesDrawOrders;
    std::map<ZylModel::VisibleModel *, jovTools::jovString> mSpeciesDrawOrderFiles;

    static DrawTool *sDrawTool;
};

} // namespace vornik
