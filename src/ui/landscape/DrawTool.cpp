/*
 * Works out which stored pictures make up a drawn individual and paints them. configureWithXML
 * fills tables of trait codes, orientation traits and species draw orders, keyed by model, with
 * null as a key of its own. getIndividualImageNames joins species, scale and trait codes into
 * picture names, and drawIndividual and getCombinedImage turn an individual's names into pixels.
 * One shared tool serves the lab; init empties its pictures and trait codes, so both have to be
 * loaded after it.
 */
#include "ui/landscape/DrawTool.h"

#include "app/models/ModelManager.h"
#include "jovTools/xml/jovXMLElement.h"
#include "model/core/Individual.h"
#include "model/core/Species.h"
#include "ui/landscape/Landscape.h"
#include "ui/landscape/TraitCode.h"
#include "ui/landscape/UIIndividual.h"

#include <QImage>
#include <QPainter>

#include <cmath>

using jovTools::jovPosition;
using jovTools::jovString;
using jovTools::jovXMLElement;

namespace vornik {

DrawTool *DrawTool::sDrawTool = nullptr;

DrawTool::DrawTool(bool isGlobal) : jovGraphicsTool(isGlobal) {}

DrawTool::~DrawTool()
{
    // This test comes first so that the lab's own tool, when it is the one going away, is not put
    // back into the global place below.
    if (sDrawTool == this)
        sDrawTool = nullptr;
    // A magnifier's tool going away hands the global place back to the lab's.
    if (sGraphicsTool == this && sDrawTool)
        sGraphicsTool = sDrawTool;
}

DrawTool *DrawTool::getDrawTool()
{
    return sDrawTool ? sDrawTool : init();
}

// Reuses an existing tool, so pointers to it stay valid. Orientation traits and draw orders
// survive this call; they have clearing methods of their own.
DrawTool *DrawTool::init()
{
    if (!sDrawTool)
        sDrawTool = new DrawTool();
    sDrawTool->clearImages();
    sDrawTool->clearTraitCodes();
    sDrawTool->mSpeciesImageNames.clear();
    return sDrawTool;
}

// The static is emptied before the delete, so the destructor finds no lab tool to hand the global
// place to. The next getDrawTool builds a new one.
void DrawTool::release()
{
    DrawTool *tool = sDrawTool;
    sDrawTool = nullptr;
    delete tool;
}

void DrawTool::clearTraitCodes()
{
    mTraitCodes.clear();
}

void DrawTool::clearOrientationTraits()
{
    mOrientationTraits.clear();
}

void DrawTool::clearSpeciesDrawOrders()
{
    mSpeciesDrawOrders.clear();
    mSpeciesDrawOrderFiles.clear();
}

void DrawTool::configureWithXML(jovXMLElement *element, const jovString &file)
{
    if (!element)
        return;
    for (jovXMLElement *codes : element->getChildren(jovString("DrawTraitCodes")))
        loadTraitCodeXML(codes);
    for (jovXMLElement *order : element->getChildren(jovString("SpeciesDrawOrder"))) {
        ZylModel::VisibleModel *model = nullptr;
        if (jovXMLElement *modelId = order->getFirstChild("ModelId")) {
            ModelManager *models = ModelManager::instance();
            // An order that names an unknown model is skipped. Stored under the null key it would
            // become the default for every model without an order of its own.
            model = models ? models->getModel(modelId->getValue(false)) : nullptr;
            if (!model)
                continue;
        }
        SpeciesNames names;
        for (jovXMLElement *species : order->getChildren(jovString("Species")))
            names.push_back(species->getValue(false));
        // A later order for the same model replaces the earlier one, whereas trait codes loaded
        // twice add up in their list.
        mSpeciesDrawOrders[model] = std::move(names);
        mSpeciesDrawOrderFiles[model] = file;
    }
}

const DrawTool::SpeciesNames *DrawTool::getSpeciesDrawOrder(ZylModel::VisibleModel *model) const
{
    auto it = mSpeciesDrawOrders.find(model);
    if (it == mSpeciesDrawOrders.end())
        it = mSpeciesDrawOrders.find(nullptr);
    return it == mSpeciesDrawOrders.end() ? nullptr : &it->second;
}

jovString DrawTool::getSpeciesDrawOrderFile(ZylModel::VisibleModel *model) const
{
    auto it = mSpeciesDrawOrderFiles.find(model);
    // Falls back only when the model has no order of its own, so the file named here belongs to
    // the order getSpeciesDrawOrder returns.
    if (it == mSpeciesDrawOrderFiles.end() && !mSpeciesDrawOrders.count(model))
        it = mSpeciesDrawOrderFiles.find(nullptr);
    return it == mSpeciesDrawOrderFiles.end() ? jovString() : it->second;
}

DrawTool::SpeciesTraitCodes *DrawTool::getTraitCodes(ZylModel::VisibleModel *model)
{
    auto it = mTraitCodes.find(model);
    return it == mTraitCodes.end() ? nullptr : it->second.get();
}

void DrawTool::addTraitCode(ZylModel::VisibleModel *model, const jovString &species, std::unique_ptr<TraitCode> code)
{
    if (!code)
        return;
    std::unique_ptr<SpeciesTraitCodes> &codes = mTraitCodes[model];
    if (!codes)
        codes = std::make_unique<SpeciesTraitCodes>();
    (*codes)[species].push_back(std::move(code));
}

bool DrawTool::loadTraitCodeXML(jovXMLElement *element)
{
    if (!element)
        return false;
    // A null model is accepted here and becomes the key, unlike in the draw orders, where an
    // unknown id is skipped.
    ModelManager *models = ModelManager::instance();
    ZylModel::VisibleModel *model = models ? models->getModel(element->getChildValue("ModelId")) : nullptr;
    std::map<jovString, jovString> &orientations = mOrientationTraits[model];
    std::unique_ptr<SpeciesTraitCodes> &speciesCodes = mTraitCodes[model];
    if (!speciesCodes)
        speciesCodes = std::make_unique<SpeciesTraitCodes>();
    for (jovXMLElement *species : element->getChildren(jovString("Species"))) {
        jovXMLElement *nameElement = species->getFirstChild("Name");
        if (!nameElement)
            continue;
        const jovString name = nameElement->getValue(false);
        // Read before the check for trait codes, so a species may give an orientation trait alone.
        if (jovXMLElement *orientation = species->getFirstChild("OrientationTrait"))
            orientations[name] = orientation->getValue(false);
        jovXMLElement *traitCodes = species->getFirstChild("TraitCodes");
        if (!traitCodes)
            continue;
        TraitCodeList &list = (*speciesCodes)[name];
        for (jovXMLElement *codeElement : traitCodes->getChildren(jovString("TraitCode"))) {
            if (std::unique_ptr<TraitCode> code = TraitCode::createTraitCode(codeElement))
                list.push_back(std::move(code));
        }
    }
    return true;
}

const std::map<jovString, jovString> *DrawTool::getSpeciesOrientationTraitMap(ZylModel::VisibleModel *model) const
{
    const auto it = mOrientationTraits.find(model);
    return it == mOrientationTraits.end() ? nullptr : &it->second;
}

// Takes the trait's value as radians and returns degrees: 1.5708 gives about 90. A missing
// individual or a species without an orientation trait counts as unturned. Only the exact model is
// looked up, with no fallback to the null key.
float DrawTool::orientationOf(ZylModel::VisibleModel *model, const jovString &speciesName,
                              ZylModel::Individual *individual) const
{
    const std::map<jovString, jovString> *traits = getSpeciesOrientationTraitMap(model);
    if (!traits || !individual)
        return 0.0f;
    const auto it = traits->find(speciesName);
    if (it == traits->end())
        return 0.0f;
    // The lab files were made with this value of pi.
    return float(double(individual->getQuantTraitValue(it->second)) * 180.0 / 3.1415926538);
}

// The reference points into mSpeciesImageNames, which a later call may empty, so callers use or
// copy it before asking for another name.
const DrawTool::SpeciesImageNames &DrawTool::speciesImageNames(const jovString &species, char scale)
{
    for (const SpeciesImageNames &entry : mSpeciesImageNames) {
        if (entry.scale == scale && entry.species == species)
            return entry;
    }
    // A lab has few species and scales; a long list means names keep changing.
    if (mSpeciesImageNames.size() >= 64)
        mSpeciesImageNames.clear();
    // Species "Pea" at scale '3' gives "Pea_3", and "Pea_3S" when selected.
    const jovString normal = species + "_" + scale;
    mSpeciesImageNames.push_back(SpeciesImageNames{species, scale, normal, normal + "S"});
    return mSpeciesImageNames.back();
}

jovString DrawTool::getSpeciesImageName(ZylModel::Species *species, bool selected, char scale)
{
    const SpeciesImageNames &names = speciesImageNames(species ? species->getName() : jovString(), scale);
    return selected ? names.selected : names.normal;
}

// Rebuilds the normal and the selected list together. A plain code extends the first name and an
// overlay code adds a layer after it: "Pea" at scale '3' with the code "tall" and the overlay
// "spot" gives "Pea_3_tall" and "spot_3", or "Pea_3S_tall" and "spot_3" when selected. The order
// of the codes fixes both the order of the suffixes and the order of painting.
void DrawTool::getIndividualImageNames(UIIndividual *individual, char scale)
{
    if (!individual)
        return;
    UIIndividual::ImageNames &normal = individual->imageNamesFor(scale, false);
    UIIndividual::ImageNames &selected = individual->imageNamesFor(scale, true);
    normal.clear();
    selected.clear();

    Landscape *landscape = individual->mLandscape;
    if (landscape && landscape->isNucleotideDisplayOn() && landscape->getNucleotideSpecies()
        && landscape->getNucleotideSpecies() == individual->mSpecies) {
        // A letter outside the sequence shows no picture at all.
        const int index = landscape->getNucleotideIndex();
        if (index >= 0 && size_t(index) < individual->mSequence.size()) {
            const jovString name = jovString("Nucleo") + individual->mSequence[size_t(index)];
            // For the letter G this is "NucleoG", or "NucleoG_sel" while the individual is
            // selected, so here even the normal list depends on the selection at the time it is
            // built.
            normal.push_back(individual->mSelected ? name + "_sel" : name);
            selected.push_back(name + "_sel");
        }
        return;
    }

    const SpeciesImageNames &base = speciesImageNames(individual->mSpeciesName, scale);
    normal.push_back(base.normal);
    selected.push_back(base.selected);

    // The codes of exactly the individual's model: the null model's serve
    // only individuals bound to none.
    const auto models = mTraitCodes.find(individual->mModel);
    if (models == mTraitCodes.end() || !models->second)
        return;
    const auto codes = models->second->find(individual->mSpeciesName);
    if (codes == models->second->end())
        return;
    for (const std::unique_ptr<TraitCode> &code : codes->second) {
        const jovString text = code->getTraitCode(individual->mIndividual);
        if (text.IsEmpty())
            continue;
        if (code->mOverlay) {
            const jovString layer = text + "_" + scale;
            normal.push_back(layer);
            selected.push_back(layer);
        } else {
            normal.front() += jovString("_") + text;
            selected.front() += jovString("_") + text;
        }
    }
}

// Remembers the last picture found, as neighbours drawn in a row often share a name. The
// remembered pointer is trusted only while the store's generation is unchanged, so any change that
// frees or replaces a picture must also change the generation. Misses are not remembered.
QImage *DrawTool::getStoredImage(const jovString &name)
{
    if (mLookupImage && mLookupGeneration == getStoreGeneration() && mLookupName == name)
        return mLookupImage;
    const auto it = mImages.find(name);
    if (it == mImages.end())
        return nullptr;
    mLookupName = name;
    mLookupImage = it->second;
    mLookupGeneration = getStoreGeneration();
    return mLookupImage;
}

bool DrawTool::drawIndividual(UIIndividual *individual, char scale, float, const jovPosition *, bool)
{
    if (!individual)
        return false;
    // Stays '-' unless at least one picture is really painted below.
    individual->mLastDrawnScale = '-';
    const UIIndividual::ImageNames *names =
        individual->getImageNames(scale, individual->mSelected || individual->mSelectionCandidate);
    if (!names)
        return false;
    bool drawn = false;
    for (const jovString &name : *names) {
        // A name without a stored picture is passed over, and the remaining layers are still
        // drawn.
        QImage *image = getStoredImage(name);
        if (!image)
            continue;
        // The largest size only grows here, and it counts a picture even if drawImage then reports
        // failure.
        if (image->width() > mLargestIndividualImage.x)
            mLargestIndividualImage.x = float(image->width());
        if (image->height() > mLargestIndividualImage.y)
            mLargestIndividualImage.y = float(image->height());
        // The toolkit turns pictures clockwise on the screen; headings turn
        // them counter-clockwise.
        if (drawImage(individual->mViewPosition, image, name, true, -individual->mRotation)) {
            individual->mLastDrawnScale = scale;
            drawn = true;
        }
    }
    return drawn;
}

// Uses the normal list even for a selected individual; in nucleotide display that list can still
// hold a "_sel" name.
QImage *DrawTool::getCombinedImage(UIIndividual *individual, char scale)
{
    if (!individual)
        return nullptr;
    const UIIndividual::ImageNames *names = individual->getImageNames(scale, false);
    if (!names || names->empty())
        return nullptr;
    return combineImages(*names);
}

} // namespace vornik
