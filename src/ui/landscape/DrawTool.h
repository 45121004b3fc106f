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
class VisibleModel;
}

namespace vornik {

class TraitCode;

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
    // Reads the lab settings among the children of one root element of the
    // interface description: each "SpeciesDrawOrder" (its "Species" names, in
    // order) replaces the order of the model named by its "ModelId" (skipped
    // when no model has that id), or without "ModelId" the order of every
    // model without its own.
    void configureWithXML(jovTools::jovXMLElement *element);
    // The model's own order, else the order for every model; null when
    // neither exists.
    const SpeciesNames *getSpeciesDrawOrder(ZylModel::VisibleModel *model) const;

    // The trait codes of exactly that model by species; null when it has none.
    SpeciesTraitCodes *getTraitCodes(ZylModel::VisibleModel *model);
    // Appends the code to the model's list for the species, made when absent.
    void addTraitCode(ZylModel::VisibleModel *model, const jovTools::jovString &species,
                      std::unique_ptr<TraitCode> code);

protected:
    // Model -> species name -> the name of the quantitative trait that holds
    // the individual's heading, in radians.
    std::map<ZylModel::VisibleModel *, std::map<jovTools::jovString, jovTools::jovString>> mOrientationTraits;
    // The greatest width (x) and height (y), in pixels, of any image layer
    // drawn for an individual.
    jovTools::jovPosition mLargestIndividualImage{0.0f, 0.0f};

private:
    std::map<ZylModel::VisibleModel *, std::unique_ptr<SpeciesTraitCodes>> mTraitCodes;
    std::map<ZylModel::VisibleModel *, SpeciesNames> mSpeciesDrawOrders;

    static DrawTool *sDrawTool;
};

} // namespace vornik
