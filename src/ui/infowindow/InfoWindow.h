#pragma once
// The small floating window in which a student inspects one drawn individual:
// its picture composed from its images, then one row per configured trait,
// with a drop-down (discrete), a text edit (quantitative) or a sequence
// editor where the lab allows the trait to be changed. The rows come from the
// lab's "InfoWindow" configurations, kept class-wide by name. One window per
// drawn individual; opening one stops the model's run. Main thread only.

#include "data/ModelUser.h"
#include "jovTools/spatial/jovPosition.h"
#include "jovTools/text/jovString.h"
#include "jovTools/ui/jovChoiceButton.h"
#include "ui/shell/FloatingWindow.h"

#include <list>
#include <map>
#include <vector>

namespace ZylModel {
class SimulationSite;
class VisibleModel;
} // namespace ZylModel

namespace jovTools {
class jovXMLElement;
class jovView;
} // namespace jovTools

namespace vornik {

class InfoWindowSequenceEditor;
class Landscape;
class TextChoiceButton;
class UIIndividual;

class InfoWindow : public FloatingWindow, public ModelUser, public jovTools::jovChoiceButtonDelegate
{
public:
    InfoWindow(jovTools::jovViewable *parent, jovTools::jovGraphicsTool *tool, jovTools::jovXMLElement *config,
               ZylModel::VisibleModel *model, jovTools::jovPosition screenPosition, UIIndividual *individual,
               ZylModel::SimulationSite *site);
    // Leaves the class-wide list of open windows.
    ~InfoWindow() override;

    // The view's own handling (an info window stays on "DeleteFloatingWindows"),
    // then "IndividualTraitSet" refreshes the picture.
    void listen(ListenerEvent event, void *source) override;
    // A discrete trait was chosen; ids beginning with "seq" are ignored.
    void onChoiceButtonAction(jovTools::jovString buttonId, jovTools::jovString itemText) override;

    // Rebuilds the picture for the width (negative: the window's own);
    // the picture height, 0 without a picture.
    int updateIndivImages(int width);
    // Adds the rows of one "Species" element; size is (width, height so far)
    // and comes back with the new height.
    void configureForTraits(UIIndividual *individual, jovTools::jovXMLElement *species, jovTools::jovPosition &size);

    int getWindowNumber() const { return mWindowNumber; }
    UIIndividual *getDrawnIndividual() const { return mIndividual; }
    jovTools::jovView *getPictureView() const { return mPictureView; }
    TextChoiceButton *getChoiceButton(const jovTools::jovString &traitName) const;
    const std::list<InfoWindowSequenceEditor *> &getSequenceEditors() const { return mSequenceEditors; }
    ZylModel::SimulationSite *getSite() const { return mSite; }
    int getWidth() const { return mWidth; }

    // The window rectangle for a window W x H at the screen position of an
    // individual whose picture is imageH high (-1: none), on a screen
    // screenW wide.
    static jovTools::jovRect placement(jovTools::jovPosition p, int w, int h, float imageH, int screenW);

    // ---- class-wide ----
    static void loadInfoConfigs(const std::vector<jovTools::jovXMLElement *> &elements);
    static void clearInfoConfigs();
    // False without a configuration of the name (empty: the current one) or
    // when it skips the species.
    static bool showInfoWindowForSpecies(const jovTools::jovString &species, const jovTools::jovString &config);
    // Null for a null individual or one with a window open already.
    static InfoWindow *showInfoWindowForIndividual(jovTools::jovViewable *parent, jovTools::jovGraphicsTool *tool,
                                                   jovTools::jovXMLElement *config, ZylModel::VisibleModel *model,
                                                   jovTools::jovPosition screenPosition, UIIndividual *individual,
                                                   ZylModel::SimulationSite *site);
    // What a landscape does when the student picks an individual in the
    // select or info mouse mode: under the current configuration, unless it
    // skips the species, a window at the individual's centre on the screen.
    // Null when none opens.
    static InfoWindow *showForLandscapeIndividual(Landscape *landscape, UIIndividual *individual);
    static void deleteAllInfoWindows();
    // Deletes the window with the number; false when none has it.
    static bool deleteInfoWindow(int number);
    static jovTools::jovXMLElement *getInfoConfig(const jovTools::jovString &name);
    static jovTools::jovXMLElement *getCurrentInfoConfig() { return getInfoConfig(sCurrentConfig); }

    static std::map<jovTools::jovString, jovTools::jovXMLElement *> sInfoConfigMap;
    static jovTools::jovString sCurrentConfig;
    static std::map<UIIndividual *, InfoWindow *> sCurrentInfoWindows;
    static int sInfoWinCounter;
    static bool sShowMultipleAtSameTime;
    static int sBorder;
    static int sNucChoiceW;
    static int sSliderPad;
    static int sSeqViewH;

private:
    jovTools::jovViewable *addTextCell(const jovTools::jovString &text, const jovTools::jovRect &rect, bool rightAligned);

    int mWindowNumber = 0;
    jovTools::jovView *mPictureView = nullptr;
    char mDrawScaleIndex = '9';
    bool mShowImage = false;
    int mMinImageSize = 0;
    UIIndividual *mIndividual = nullptr;
    ZylModel::SimulationSite *mSite = nullptr;
    int mSigFigs = 3;
    int mWidth = 300;
    std::map<jovTools::jovString, TextChoiceButton *> mChoiceButtons;
    std::list<InfoWindowSequenceEditor *> mSequenceEditors;
};

// Installs the lab-load and quit shares of the info windows and answers the
// command views' questions about them.
void installInfoWindows();
void uninstallInfoWindows();

} // namespace vornik
