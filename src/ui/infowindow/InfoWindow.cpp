/*
 * Shows floating windows, each with one individual's picture and rows for its traits, laid out
 * from the lab's XML configurations. Loading a lab stores copies of these under their names; a
 * pick on the landscape then checks the species against the current one, finds the site and builds
 * a window, which is registered under its individual. The constructor works downwards, picture
 * first and rows next, and places the window once the height is known. Edits go to the model, and
 * the picture is drawn again after them. Windows and configurations are released when a lab is
 * cleared and at quit.
 */
#include "ui/infowindow/InfoWindow.h"

#include "app/lab/LabParts.h"
#include "app/models/ModelCommandViews.h"
#include "app/runtime/QuitReleases.h"
#include "app/runtime/VornikApp.h"
#include "jovTools/base/jovContentProblem.h"
#include "jovTools/text/jovNumerics.h"
#include "jovTools/ui/jovBackgroundRenderer.h"
#include "jovTools/ui/jovGraphicsTool.h"
#include "jovTools/ui/jovTextEdit.h"
#include "jovTools/values/jovProgramKeys.h"
#include "jovTools/xml/jovXMLElement.h"
#include "model/core/ConstructableModel.h"
#include "model/core/Individual.h"
#include "model/core/Species.h"
#include "model/core/VisibleModel.h"
#include "model/organism/SpeciesImp.h"
#include "model/organism/Trait.h"
#include "model/organism/TraitOwnerImp.h"
#include "ui/controls/ActionTextEdits.h"
#include "ui/controls/ChoiceButtons.h"
#include "ui/infowindow/InfoWindowSequenceEditor.h"
#include "ui/landscape/DrawTool.h"
#include "ui/landscape/Landscape.h"
#include "ui/landscape/LandscapeSiteConfig.h"
#include "model/core/ModelSite.h"
#include "ui/landscape/UIIndividual.h"
#include "ui/shell/MainFrame.h"

#include <QApplication>
#include <QCoreApplication>

#include <cmath>
#include <memory>
#include <set>

using jovTools::jovPosition;
using jovTools::jovRect;
using jovTools::jovString;
using jovTools::jovXMLElement;

namespace vornik {

// Owns its elements: they are clones made by loadInfoConfigs, deleted there when a name comes
// again and otherwise by clearInfoConfigs.
std::map<jovString, jovXMLElement *> InfoWindow::sInfoConfigMap;
jovString InfoWindow::sCurrentConfig;
// Holds one window per individual. A window takes its own entry out when it is destroyed, so code
// that deletes windows while walking the map must allow for that.
std::map<UIIndividual *, InfoWindow *> InfoWindow::sCurrentInfoWindows;
int InfoWindow::sInfoWinCounter = 1;
// Carries the ShowMultiple setting of the window built last. The next constructor reads it before
// its own configuration replaces it.
bool InfoWindow::sShowMultipleAtSameTime = true;
int InfoWindow::sBorder = 5;
int InfoWindow::sNucChoiceW = 60;
int InfoWindow::sSliderPad = 12;
int InfoWindow::sSeqViewH = 24;

namespace {

// Gives the first child of that name, or null. A null element is accepted, so the constructor can
// ask for settings without testing config each time.
jovXMLElement *child(jovXMLElement *element, const char *name)
{
    if (!element)
        return nullptr;
    std::vector<jovXMLElement *> found = element->getChildren(name);
    return found.empty() ? nullptr : found.front();
}

// Case and surrounding blanks do not count, so " Yes " is true. Every other text is false, the
// empty one too, which is why callers that take an empty element as yes test for it first.
bool boolValue(const jovString &text)
{
    const jovString lower = jovString(text).TrimSurroundingWhitespace().ToLower();
    return lower == "true" || lower == "yes" || lower == "1" || lower == "on";
}

} // namespace

// The order matters: the scale, width, image flag and least image size are read before the picture
// is laid out, the picture's height is where the rows start, and the rows' end is the height used
// for placement.
InfoWindow::InfoWindow(jovTools::jovViewable *, jovTools::jovGraphicsTool *tool, jovXMLElement *config,
                       ZylModel::VisibleModel *model, jovPosition screenPosition, UIIndividual *individual,
                       ZylModel::SimulationSite *site)
    : FloatingWindow(MainFrame::getMainFrame(), tool, nullptr), ModelUser(model), mIndividual(individual),
      mSite(site)
{
    if (VornikApp::app && model)
        VornikApp::app->stopSimulation(model);
    mWindowNumber = sInfoWinCounter++;
    // This window is not in the map yet, since showInfoWindowForIndividual registers it after
    // construction, so only the earlier ones are deleted.
    if (!sShowMultipleAtSameTime)
        deleteAllInfoWindows();
    // Closing the window deletes the object, and the destructor then drops its map entry, so the
    // individual can be given a new window.
    setAttribute(Qt::WA_DeleteOnClose, true);
    if (config)
        jovWindow::configureWithXML(config);

    // Only the first character counts; an empty element leaves the member's own default.
    if (jovXMLElement *e = child(config, "DrawScaleIndex")) {
        const jovString value = e->getValue();
        if (!value.IsEmpty())
            mDrawScaleIndex = value.GetChar(0);
    }
    // The title is settled in steps, each later one winning: the species name, DefaultTitle, then
    // the Title of the matching Species element, set in configureForTraits.
    jovString title = individual ? individual->mSpeciesName : jovString();
    if (jovXMLElement *e = child(config, "DefaultTitle"))
        title = e->getValue();
    setTitle(title);
    if (jovXMLElement *e = child(config, "ShowMultiple"))
        sShowMultipleAtSameTime = boolValue(e->getValue());
    else
        sShowMultipleAtSameTime = true;
    if (jovXMLElement *e = child(config, "SigFigs"))
        mSigFigs = e->getValue().toInt();
    if (jovXMLElement *e = child(config, "Width"))
        mWidth = e->getValue().toInt();
    if (jovXMLElement *e = child(config, "ShowImage")) {
        const jovString value = jovString(e->getValue()).TrimSurroundingWhitespace();
        mShowImage = value.IsEmpty() || boolValue(value);
    }
    if (jovXMLElement *e = child(config, "MinImageHeight"))
        mMinImageSize = e->getValue().toInt();

    // The height starts as that of the picture, or 0 without one, and configureForTraits moves it
    // on to the end of the rows.
    jovPosition size(float(mWidth), float(updateIndivImages(mWidth)));
    if (config && individual) {
        for (jovXMLElement *species : config->getChildren("Species")) {
            // The first Species element with the individual's species name is used. If none
            // matches, the window has a picture but no rows.
            if (species->getChildValue("Name") == individual->mSpeciesName) {
                configureForTraits(individual, species, size);
                break;
            }
        }
    }

    // Measures the image as last drawn on the landscape, at the landscape's scale and not the
    // window's, so that the window can be put clear of it. It stays -1 when there is no such
    // image.
    float imageH = -1.0f;
    if (individual && individual->mLastDrawnScale != '-') {
        const UIIndividual::ImageNames *names = individual->getImageNames(individual->mLastDrawnScale, false);
        if (names && !names->empty()) {
            DrawTool *drawTool = DrawTool::getDrawTool();
            QImage *image = drawTool ? drawTool->getImage(names->front()) : nullptr;
            if (image)
                imageH = float(image->height());
        }
    }
    setRect(placement(screenPosition, mWidth, int(size.y), imageH,
                      int(jovTools::jovGraphicsTool::getScreenSize().x)));
    show();
}

InfoWindow::~InfoWindow()
{
    // The individual serves only as a key here and is not dereferenced. The entry is erased only
    // if it names this window; after deleteAllInfoWindows has emptied the map there is nothing to
    // find.
    auto found = sCurrentInfoWindows.find(mIndividual);
    if (found != sCurrentInfoWindows.end() && found->second == this)
        sCurrentInfoWindows.erase(found);
}

// Centres the window above the point, or puts it below when the top would be at 29 or less. For
// point (500, 400), size 300 by 200, image height 40 and screen width 1920, left is 350 and top
// 400 - 200 - 20 - 10 = 170. With the point at y 100 the top would be -130, so it becomes 100 + 20
// + 30 = 150.
jovRect InfoWindow::placement(jovPosition p, int w, int h, float imageH, int screenW)
{
    const float u = float(int(p.x - float(w / 2)));
    const float s = float(screenW - w - 30);
    float left = std::min(s, u);
    // Applied after the right-hand limit, so on a screen too narrow for both margins the left one
    // is kept.
    if (left < 30.0f)
        left = 30.0f;
    const int l = int(left);
    int top = int(p.y - float(h) - 0.5f * imageH - 10.0f);
    if (top <= 29)
        top = int(p.y + 0.5f * imageH + 20.0f + 10.0f);
    return jovRect(float(l), float(l + w), float(top), float(top + h));
}

void InfoWindow::listen(ListenerEvent event, void *source)
{
    jovView::listen(event, source);
    if (event.isEvent("IndividualTraitSet")) {
        // The -1 stands for the window's own width.
        updateIndivImages(-1);
        update();
    }
}

TextChoiceButton *InfoWindow::getChoiceButton(const jovString &traitName) const
{
    auto found = mChoiceButtons.find(traitName);
    return found == mChoiceButtons.end() ? nullptr : found->second;
}

// Draws the individual's image layers in a view at the top of the window and returns that view's
// height, which the constructor uses as the start of the rows. It returns 0 and leaves an existing
// picture as it was when images are off, there is no individual or the model is in the middle of a
// step.
int InfoWindow::updateIndivImages(int width)
{
    ZylModel::VisibleModel *model = getModel();
    if (!mShowImage || !mIndividual || (model && model->isProcessingStep()))
        return 0;
    if (width < 0)
        width = mWidth;
    // Made on the first call and used again by later ones, which only replace its images.
    if (!mPictureView)
        mPictureView = new jovTools::jovView(this, getDrawTool(), true);
    mIndividual->cacheImageNamesForIndex(mDrawScaleIndex);
    const UIIndividual::ImageNames *names = mIndividual->getImageNames(mDrawScaleIndex, false);
    // The least size holds for each side by itself: with 50 as the least, an 80 by 30 image gets a
    // box of 80 by 50, which in a window 300 wide runs from 110 to 190. The first image name alone
    // sets the size.
    int w = mMinImageSize;
    int h = mMinImageSize;
    DrawTool *drawTool = DrawTool::getDrawTool();
    if (names && !names->empty() && drawTool) {
        const jovPosition imageSize = drawTool->getImageSize(names->front());
        w = std::max(w, int(imageSize.x));
        h = std::max(h, int(imageSize.y));
    }
    const float left = float(width / 2) - float(w) / 2.0f;
    mPictureView->setRect(jovRect(left, left + float(w), 0.0f, float(h)));
    jovTools::jovBackgroundRenderer *background = mPictureView->getBackgroundRenderer();
    // Without this, each refresh would lay the new images over the old ones.
    background->clearTextAndImages(true, true);
    if (names) {
        // All layers are centred on the same point, so they lie over each other in the order of
        // the names.
        for (const jovString &name : *names)
            background->addImage(mPictureView, name, jovPosition(float(w) / 2.0f, float(h) / 2.0f),
                                 jovTools::jovAlignCenter, jovTools::jovAlignCenter);
    }
    mPictureView->update();
    return h;
}

jovTools::jovViewable *InfoWindow::addTextCell(const jovString &text, const jovRect &rect, bool rightAligned)
{
    auto *cell = new jovTools::jovTextEdit(this, getDrawTool(), jovString(), false, false);
    cell->setFont(getFontName());
    cell->setEditable(false);
    cell->makeTransparent();
    cell->setText(text);
    cell->setTextAlignment(rightAligned ? jovTools::jovTextAlignRight : jovTools::jovTextAlignLeft);
    cell->setRect(rect);
    cell->show();
    return cell;
}

namespace {

// The lines said of rows whose trait the species lacks, each said once
// until the configurations are read again.
std::set<jovString> &missingTraitsNamed()
{
    static std::set<jovString> named;
    return named;
}

// In development mode, one line naming the trait and the species of a row
// that shows no value because the species has no such trait.
void noteMissingTrait(UIIndividual *individual, const jovString &trait)
{
    if (!jovTools::programkeys::flag("dev.mode"))
        return;
    const jovString species = individual && individual->mSpecies ? individual->mSpecies->getName() : jovString();
    const jovString line = "Info window: species \"" + species + "\" has no trait \"" + trait +
                           "\", its row shows no value";
    // The whole line is the key, so a trait missing in two species is named once for each.
    if (!missingTraitsNamed().insert(line).second)
        return;
    jovTools::reportContentProblem(line);
}

} // namespace

// Lays out one row per Trait element from size.y downwards, with the label in the left half and
// the control or value in the right, and hands back the end of the rows plus 5 in size.y. With a
// picture 50 high and two read-only rows of 26, y goes 50, 76, 102 and size.y ends at 107.
void InfoWindow::configureForTraits(UIIndividual *individual, jovXMLElement *species, jovPosition &size)
{
    jovTools::jovGraphicsTool *tool = getDrawTool() ? getDrawTool() : jovTools::jovGraphicsTool::sGraphicsTool;
    const int rowH = tool ? int(tool->getTextSize(this, "TestStringy", getFontName()).y + 10.0f) : 26;
    const int width = int(size.x);
    const float half = float(width / 2);
    float y = size.y;
    if (jovXMLElement *title = child(species, "Title"))
        setTitle(title->getValue());
    ZylModel::Individual *model = individual ? individual->mIndividual : nullptr;
    ZylModel::VisibleModel *visible = getModel();

    for (jovXMLElement *trait : species->getChildren("Trait")) {
        const jovString name = trait->getChildValue("Name");
        // Four lower-case letters decide the type, so "Discrete" and "disc" are the same.
        const jovString type = trait->getChildValue("Type").Left(4).ToLower();
        // A sequence editor takes the full width, so it gets no label cell.
        if (type != "sequ")
            addTextCell(name + ": ", jovRect(0.0f, half, y, y + float(rowH)), true);

        bool editable = false;
        if (jovXMLElement *e = child(trait, "Editable")) {
            const jovString value = jovString(e->getValue()).TrimSurroundingWhitespace();
            editable = value.IsEmpty() || boolValue(value);
        }
        // The configuration asks for editing, but the individual's trait owner must allow it too.
        // A row that stays editable therefore has an individual and a model behind it, which the
        // branches below use without testing.
        if (editable) {
            ZylModel::TraitOwnerImp *owner = model ? model->getTraitOwner() : nullptr;
            editable = owner && owner->isTraitEditable(name);
        }

        if (editable && type == "disc") {
            auto *button = new TextChoiceButton(this, getDrawTool(), this, name);
            jovTools::jovChoiceButtonItems items;
            // The choices are the states the species defines for the trait; if it has no such
            // discrete trait, the list stays empty.
            auto *definition = individual->mSpecies
                                   ? dynamic_cast<ZylModel::DiscreteTrait *>(individual->mSpecies->getTrait(name))
                                   : nullptr;
            if (definition)
                for (const jovString &state : definition->getStates())
                    items.push_back(jovTools::jovChoiceButtonItem(state, state));
            button->setChoiceItems(&items, model->getDiscreteTraitValue(name));
            button->setFont(getFontName());
            button->setFocusPolicy(Qt::NoFocus);
            // Kept under the trait name, which is also the button's id, so onChoiceButtonAction
            // can find the button again from the id it is given.
            mChoiceButtons[name] = button;
            button->setRect(jovRect(half, float(width - 10), y, y + float(rowH)));
            button->show();
            y += float(rowH);
        } else if (editable && type == "quan") {
            auto *edit = new TraitTextEdit(this, name, model, mSite, visible, mSigFigs, nullptr);
            // Made from an empty description the edit performs what a trait
            // edit of a lab does on commit: set the trait, broadcast
            // "IndividualTraitSet" for the model (which refreshes this
            // window's picture) and update the do-steppers.
            std::unique_ptr<jovXMLElement> description(new jovXMLElement("TraitTextEdit"));
            edit->configureWithXML(description.get());
            edit->setIndividual(model);
            edit->subscribeListener(this);
            edit->setRect(jovRect(half, float(width - 10), y, y + float(rowH)));
            edit->show();
            y += float(rowH + 5);
        } else if (editable && type == "sequ") {
            auto *editor = new InfoWindowSequenceEditor(this, getDrawTool(), visible);
            mSequenceEditors.push_back(editor);
            ZylModel::Sequence *sequence = individual->mSpecies ? individual->mSpecies->getSequence(name) : nullptr;
            editor->configure(individual, nullptr, sequence);
            // The editor's height is known only after it has been configured and laid out, so its
            // rectangle is set last and the next row starts below it.
            const jovPosition editorSize = editor->layoutEditor(jovPosition(float(width), y));
            editor->setRect(jovRect(0.0f, float(width), y, y + editorSize.y));
            y += editorSize.y;
        } else if (!editable) {
            jovString value;
            // A trait the species lacks shows no value (its units stay).
            ZylModel::TraitOwnerImp *owner = model ? model->getTraitOwner() : nullptr;
            if (type == "disc" && model) {
                if (owner && owner->getTrait(name))
                    value = model->getDiscreteTraitValue(name);
                else
                    noteMissingTrait(individual, name);
            } else if (type == "quan") {
                // Read-only rows have their own SigFigs, 4 if not given; the window's mSigFigs
                // goes to the editable ones.
                int figures = 4;
                if (jovXMLElement *e = child(trait, "SigFigs"))
                    figures = e->getValue().toInt();
                if (model) {
                    // Energy is looked up through the species' own energy trait, not by name among
                    // the owner's traits.
                    if (name.ToLower() == "energy") {
                        auto *speciesImp = dynamic_cast<ZylModel::SpeciesImp *>(individual->mSpecies);
                        ZylModel::Trait *energy = speciesImp ? speciesImp->getEnergyTrait() : nullptr;
                        if (energy)
                            value = jovSigFig(model->getQuantTraitValue(energy), figures);
                        else
                            noteMissingTrait(individual, name);
                    } else if (owner && owner->getTrait(name)) {
                        value = jovSigFig(model->getQuantTraitValue(name), figures);
                    } else {
                        noteMissingTrait(individual, name);
                    }
                }
                if (jovXMLElement *units = child(trait, "Units"))
                    value += jovString(" ") + units->getValue();
            }
            addTextCell(value, jovRect(half, float(width), y, y + float(rowH)), false);
            y += float(rowH);
        }
    }
    size.y = y + 5.0f;
}

// Sets the chosen state on the individual through the model. Ids that start with "seq" in any case
// are left alone, and the broadcast and repaint at the end happen even when no value was set.
void InfoWindow::onChoiceButtonAction(jovString buttonId, jovString)
{
    if (buttonId.Left(3).ToLower() == "seq")
        return;
    TextChoiceButton *button = getChoiceButton(buttonId);
    ZylModel::VisibleModel *model = getModel();
    if (button && model && mIndividual && mIndividual->mIndividual) {
        jovTools::jovChoiceButtonItem *choice = button->getCurrentChoice();
        const jovString value = choice ? choice->text : jovString();
        auto *constructable = dynamic_cast<ZylModel::ConstructableModel *>(model);
        if (constructable
            && constructable->setIndivDiscreteTraitValue(mSite, mIndividual->mIndividual, buttonId, value)) {
            // Asked again after the change, since the trait may no longer be editable; the button
            // is then disabled, so no second choice can be made.
            ZylModel::TraitOwnerImp *owner = mIndividual->mIndividual->getTraitOwner();
            if (!owner || !owner->isTraitEditable(buttonId))
                button->setEnabled(false);
            updateIndivImages(-1);
        }
    }
    broadcast("IndividualEvent", getModelId());
    update();
    if (QWidget *main = MainFrame::getMainFrame() ? MainFrame::getMainFrame()->getWidget() : nullptr)
        main->activateWindow();
    // Handlers run here may close this window, so the call stays last and no member is used after
    // it.
    QCoreApplication::processEvents();
}

// ---- class-wide ----

void InfoWindow::loadInfoConfigs(const std::vector<jovXMLElement *> &elements)
{
    // Cloning lets the map keep the elements independently of the lab's document. When two
    // elements share a ConfigName, the later one replaces the earlier.
    for (jovXMLElement *element : elements) {
        const jovString name = element->getChildValue("ConfigName");
        auto found = sInfoConfigMap.find(name);
        if (found != sInfoConfigMap.end())
            delete found->second;
        sInfoConfigMap[name] = element->cloneElement();
    }
}

void InfoWindow::clearInfoConfigs()
{
    missingTraitsNamed().clear();
    for (auto &entry : sInfoConfigMap)
        delete entry.second;
    sInfoConfigMap.clear();
}

jovXMLElement *InfoWindow::getInfoConfig(const jovString &name)
{
    auto found = sInfoConfigMap.find(name);
    return found == sInfoConfigMap.end() ? nullptr : found->second;
}

// An empty config name means the current configuration. Without a configuration of that name no
// window is shown; with one, every species is allowed except those named, letter for letter, in a
// SkipSpecies element.
bool InfoWindow::showInfoWindowForSpecies(const jovString &species, const jovString &config)
{
    jovXMLElement *element = getInfoConfig(config.IsEmpty() ? sCurrentConfig : config);
    if (!element)
        return false;
    for (jovXMLElement *skip : element->getChildren("SkipSpecies"))
        if (skip->getValue() == species)
            return false;
    return true;
}

InfoWindow *InfoWindow::showInfoWindowForIndividual(jovTools::jovViewable *parent, jovTools::jovGraphicsTool *tool,
                                                    jovXMLElement *config, ZylModel::VisibleModel *model,
                                                    jovPosition screenPosition, UIIndividual *individual,
                                                    ZylModel::SimulationSite *site)
{
    // An individual that already has a window gets null, not the open window, so callers cannot
    // tell this from a missing individual.
    if (!individual || sCurrentInfoWindows.count(individual))
        return nullptr;
    auto *window = new InfoWindow(parent, tool, config, model, screenPosition, individual, site);
    sCurrentInfoWindows[individual] = window;
    return window;
}

InfoWindow *InfoWindow::showForLandscapeIndividual(Landscape *landscape, UIIndividual *individual)
{
    if (!landscape || !individual || !showInfoWindowForSpecies(individual->mSpeciesName, jovString()))
        return nullptr;
    ZylModel::SimulationSite *site = nullptr;
    if (LandscapeSiteConfig *config = landscape->getCurrentSiteConfig())
        if (config->modelSite)
            site = config->modelSite->getSimulationSite();
    // The individual's position is relative to the landscape, while placement works in screen
    // coordinates.
    const QPoint global = landscape->mapToGlobal(
        QPoint(int(individual->mViewPosition.x), int(individual->mViewPosition.y)));
    return showInfoWindowForIndividual(landscape, DrawTool::getDrawTool(), getCurrentInfoConfig(),
                                       landscape->getModel(), jovPosition(float(global.x()), float(global.y())),
                                       individual, site);
}

void InfoWindow::deleteAllInfoWindows()
{
    // The pointers are copied and the map emptied before anything is deleted, because each
    // destructor erases its own entry and would pull the iterator from under a loop over the map.
    std::vector<InfoWindow *> open;
    for (auto &entry : sCurrentInfoWindows)
        open.push_back(entry.second);
    sCurrentInfoWindows.clear();
    for (InfoWindow *window : open)
        delete window;
}

bool InfoWindow::deleteInfoWindow(int number)
{
    for (auto &entry : sCurrentInfoWindows) {
        if (entry.second->mWindowNumber == number) {
            delete entry.second;
            // The delete has just erased the entry the loop stands on, so the loop must not go on.
            return true;
        }
    }
    return false;
}

// ---- installation ----

namespace {

// Lets the command layer ask about, close and open info windows through the ModelCommandViews
// interface.
class InfoWindowCommandViews : public ModelCommandViews
{
public:
    bool infoWindowsOpen() override { return !InfoWindow::sCurrentInfoWindows.empty(); }
    void closeAllInfoWindows() override { InfoWindow::deleteAllInfoWindows(); }
    // The landscape's pick in the select or info mouse mode: the window of
    // the individual as the pressed landscape draws it.
    bool showIndividualInfoWindow(ZylModel::Individual *individual, ZylModel::VisibleModel *model,
                                  ZylModel::SimulationSite *site, const jovTools::jovPosition &screenPoint) override
    {
        if (Landscape *landscape = Landscape::sSelectedLandscape) {
            // Looks for the drawn counterpart of the model's individual, as the window needs its
            // image and position. A match gives the answer even when no window opens, for example
            // because one is already there. The base class is asked only if no landscape is
            // selected or the individual is not drawn on it.
            for (UIIndividual *drawn : landscape->getDrawnIndividuals())
                if (drawn->mIndividual == individual)
                    return InfoWindow::showForLandscapeIndividual(landscape, drawn) != nullptr;
        }
        return ModelCommandViews::showIndividualInfoWindow(individual, model, site, screenPoint);
    }
};

std::unique_ptr<InfoWindowCommandViews> &commandViews()
{
    static std::unique_ptr<InfoWindowCommandViews> views;
    return views;
}

} // namespace

void installInfoWindows()
{
    if (!commandViews()) {
        commandViews().reset(new InfoWindowCommandViews());
        ModelCommandViews::install(commandViews().get());
    }
    // The first function clears a lab's windows and configurations, the second reads the
    // InfoWindow elements of every root. The current name goes back to "default" each time, so
    // until another is set, a lab without a configuration of that name shows no info windows.
    LabParts::add({laborder::InfoWindows, "info windows", true,
                   [](LabContext &) {
                       InfoWindow::deleteAllInfoWindows();
                       InfoWindow::clearInfoConfigs();
                   },
                   [](LabContext &lab) {
                       for (jovXMLElement *root : lab.roots)
                           if (root)
                               InfoWindow::loadInfoConfigs(root->getChildren("InfoWindow"));
                       InfoWindow::sCurrentConfig = "default";
                   }});
    QuitReleases::add(quitorder::InfoWindows, "info windows", [] { InfoWindow::deleteAllInfoWindows(); });
    QuitReleases::add(quitorder::InfoConfigs, "info configurations", [] { InfoWindow::clearInfoConfigs(); });
}

void uninstallInfoWindows()
{
    if (commandViews()) {
        // Taken out of the registry before it is deleted, so the registry is not left with a
        // dangling pointer.
        ModelCommandViews::uninstall(commandViews().get());
        commandViews().reset();
    }
}

} // namespace vornik
