#pragma once
// The row of an info window for an editable DNA or RNA sequence: the title,
// "Index: " with the current position, a sequence strip centred on it, a
// slider along the sequence, and a drop-down of the four nucleotides showing
// the letter at the position. A chosen letter is written into the model at
// once (the individual's copy-1 sequence). Main thread only.

#include "data/ModelUser.h"
#include "jovTools/spatial/jovPosition.h"
#include "jovTools/ui/jovChoiceButton.h"
#include "jovTools/ui/jovView.h"
#include "ui/controls/ActionSlider.h"

#include <vector>

namespace ZylModel {
class Sequence;
class SimulationSite;
class VisibleModel;
} // namespace ZylModel

namespace vornik {

class InfoWindow;
class SequenceView;
class TextChoiceButton;
class UIIndividual;

class InfoWindowSequenceEditor : public jovTools::jovView,
                                 public ModelUser,
                                 public ActionSliderResponder,
                                 public jovTools::jovChoiceButtonDelegate
{
public:
    InfoWindowSequenceEditor(InfoWindow *window, jovTools::jovGraphicsTool *tool, ZylModel::VisibleModel *model);
    ~InfoWindowSequenceEditor() override;

    void draw() override;
    void onChoiceButtonAction(jovTools::jovString buttonId, jovTools::jovString itemText) override;
    void onSliderMoved(ActionSlider *slider) override;
    void onSliderPressed(ActionSlider *) override {}
    void onSliderReleased(ActionSlider *) override {}

    // Reads the individual's copy-1 letters of the sequence; the site is not
    // used. The slider runs over the positions, the choice of the sequence's
    // kind is shown with the first letter.
    void configure(UIIndividual *individual, ZylModel::SimulationSite *site, ZylModel::Sequence *sequence);
    // Places the parts for the width of size; the editor's size.
    jovTools::jovPosition layoutEditor(jovTools::jovPosition size);

    ActionSlider *getSlider() const { return mSlider; }
    TextChoiceButton *getDNAChoice() const { return mDNAChoice; }
    TextChoiceButton *getRNAChoice() const { return mRNAChoice; }
    SequenceView *getStrip() const { return mStrip; }
    bool isRNA() const;
    // "RNA Sequence" or "DNASequence", and "Index: " with the slider's value.
    jovTools::jovString titleText() const;
    jovTools::jovString indexText() const;

private:
    TextChoiceButton *shownChoice() const;
    std::vector<char> readLetters() const;

    InfoWindow *mWindow = nullptr;
    ActionSlider *mSlider = nullptr;
    TextChoiceButton *mDNAChoice = nullptr;
    TextChoiceButton *mRNAChoice = nullptr;
    SequenceView *mStrip = nullptr;
    ZylModel::Sequence *mSequence = nullptr;
    UIIndividual *mIndividual = nullptr;
};

} // namespace vornik
