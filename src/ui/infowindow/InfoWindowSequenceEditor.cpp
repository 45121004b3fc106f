/*
 * Lets a student walk along one individual's sequence and swap single letters. configure binds the
 * individual and the sequence, fills the strip and resets the slider, so it has to come before any
 * editing; layoutEditor only places the parts. From then on the strip holds the working text and
 * position. A slider move sets the strip's index and the letter in the drop-down. A choice there
 * changes the letter at that index in a fresh copy from the model, writes the copy back and then
 * updates strip, individual and picture.
 */
#include "ui/infowindow/InfoWindowSequenceEditor.h"

#include "jovTools/ui/jovGraphicsTool.h"
#include "model/core/ConstructableModel.h"
#include "model/core/Individual.h"
#include "model/organism/GeneticInterfaces.h"
#include "ui/controls/ChoiceButtons.h"
#include "ui/infowindow/InfoWindow.h"
#include "ui/infowindow/SequenceView.h"
#include "ui/landscape/UIIndividual.h"

using jovTools::jovPosition;
using jovTools::jovRect;
using jovTools::jovString;

namespace vornik {

namespace {

// Gives each letter as both arguments of its item, so "ACGU" makes four items in that order.
jovTools::jovChoiceButtonItems letters(const char *four)
{
    jovTools::jovChoiceButtonItems items;
    for (const char *c = four; *c; ++c)
        items.push_back(jovTools::jovChoiceButtonItem(jovString() + *c, jovString() + *c));
    return items;
}

jovString letterText(const std::vector<char> &letters, int index)
{
    if (index < 0 || index >= int(letters.size()))
        return jovString();
    return jovString() + letters[size_t(index)];
}

} // namespace

InfoWindowSequenceEditor::InfoWindowSequenceEditor(InfoWindow *window, jovTools::jovGraphicsTool *tool,
                                                   ZylModel::VisibleModel *model)
    : jovView(window, tool, true), ModelUser(model), mWindow(window)
{
    setViewTransparent(true);
    const jovTools::jovChoiceButtonItems dna = letters("ACGT");
    const jovTools::jovChoiceButtonItems rna = letters("ACGU");
    // Both drop-downs live as long as the editor, and configure shows one of them. The ids must
    // stay the ones onChoiceButtonAction tests, or choices are ignored.
    mDNAChoice = new TextChoiceButton(this, tool, this, "DNAChoice");
    mDNAChoice->setChoiceItems(&dna, "A");
    mRNAChoice = new TextChoiceButton(this, tool, this, "RNAChoice");
    mRNAChoice->setChoiceItems(&rna, "A");
    mSlider = new ActionSlider(this, tool, nullptr);
    mSlider->addResponder(this);
    mStrip = new SequenceView(this, tool, jovTools::jovColor(0.2f, 0.8f, 0.2f, 1.0f),
                              jovTools::jovColor(0.3f, 0.3f, 0.3f, 1.0f));
}

InfoWindowSequenceEditor::~InfoWindowSequenceEditor()
{
    delete mDNAChoice;
    delete mRNAChoice;
    delete mSlider;
    delete mStrip;
}

bool InfoWindowSequenceEditor::isRNA() const
{
    return mSequence && mSequence->isRNA();
}

TextChoiceButton *InfoWindowSequenceEditor::shownChoice() const
{
    return isRNA() ? mRNAChoice : mDNAChoice;
}

// Reads the model anew at each call. Without an individual or a sequence the result is empty,
// which callers treat as nothing to show or change.
std::vector<char> InfoWindowSequenceEditor::readLetters() const
{
    if (!mIndividual || !mIndividual->mIndividual || !mSequence)
        return std::vector<char>();
    return mIndividual->mIndividual->getSequence1(mSequence);
}

void InfoWindowSequenceEditor::configure(UIIndividual *individual, ZylModel::SimulationSite *,
                                         ZylModel::Sequence *sequence)
{
    mIndividual = individual;
    mSequence = sequence;
    const std::vector<char> current = readLetters();
    const int length = int(current.size());
    // The last position is length - 1, so five letters give 0 to 4. The max keeps an empty
    // sequence at 0 to 0 instead of a range ending at -1.
    mSlider->setSliderRange(0.0f, float(std::max(length - 1, 0)));
    mSlider->setSliderValue(0.0f);
    mRNAChoice->setVisible(isRNA());
    mDNAChoice->setVisible(!isRNA());
    if (length > 0)
        shownChoice()->setChoiceSelection(letterText(current, 0));
    mStrip->setSequence(jovString(current), 0);
}

jovPosition InfoWindowSequenceEditor::layoutEditor(jovPosition size)
{
    const int w = int(size.x);
    const int b = InfoWindow::sBorder;
    jovTools::jovGraphicsTool *tool = getDrawTool() ? getDrawTool() : jovTools::jovGraphicsTool::sGraphicsTool;
    const int textH = tool ? int(tool->getTextSize(this, "Texty", getFontName()).y) : 16;
    // Leaves room for the two text lines of draw(): with a border of 5 and text 16 high they start
    // at 5 and 26, the second ends at 42, and the strip begins one border lower at 47.
    const int c = 3 * b + 2 * textH;
    mStrip->setRect(jovRect(float(b), float(w - b), float(c), float(c + InfoWindow::sSeqViewH)));
    const int e = c + InfoWindow::sSeqViewH + 2 * b;
    const int sliderH = mSlider->sizeHint().height();
    mSlider->setRect(jovRect(float(b + InfoWindow::sSliderPad), float(w - b - InfoWindow::sSliderPad), float(e),
                             float(e + sliderH)));
    const int g = e + sliderH + 2 * b;
    const int choiceH = mRNAChoice->getIdealSize().height();
    const int left = w / 2 - InfoWindow::sNucChoiceW / 2;
    for (TextChoiceButton *choice : {mDNAChoice, mRNAChoice})
        choice->setRect(jovRect(float(left), float(left + InfoWindow::sNucChoiceW), float(g), float(g + choiceH)));
    const int height = g + choiceH + 2 * b;
    setRect(jovRect(0.0f, float(w), 0.0f, float(height)));
    return jovPosition(float(w), float(height));
}

jovString InfoWindowSequenceEditor::titleText() const
{
    return isRNA() ? "RNA Sequence" : "DNASequence";
}

jovString InfoWindowSequenceEditor::indexText() const
{
    return jovString("Index: ") + jovString(QByteArray::number(int(mSlider->getSliderValue())));
}

void InfoWindowSequenceEditor::draw()
{
    jovView::draw();
    jovTools::jovGraphicsTool *tool = getDrawTool();
    if (!tool)
        return;
    const int b = InfoWindow::sBorder;
    const int textH = int(tool->getTextSize(this, "Texty", getFontName()).y);
    const float x = float(mWindow ? mWindow->getWidth() / 2 : width() / 2);
    tool->drawText(titleText(), jovPosition(x, float(b)), getFontName(), jovTools::jovAlignCenter,
                   jovTools::jovAlignTop);
    tool->drawText(indexText(), jovPosition(x, float(textH + 2 * b)), getFontName(), jovTools::jovAlignCenter,
                   jovTools::jovAlignTop);
}

// Truncates the slider's value, so 2.9 still means position 2. For an empty strip the index
// becomes -1 and only the redraw is left.
void InfoWindowSequenceEditor::onSliderMoved(ActionSlider *)
{
    const int length = mStrip->getSequence().Length();
    int index = int(mSlider->getSliderValue());
    if (index >= length - 1)
        index = length - 1;
    if (index >= 0) {
        shownChoice()->setChoiceSelection(jovString() + mStrip->getSequence().GetChar(index));
        mStrip->setIndex(index);
    }
    update();
}

void InfoWindowSequenceEditor::onChoiceButtonAction(jovString buttonId, jovString itemText)
{
    if (buttonId != "DNAChoice" && buttonId != "RNAChoice")
        return;
    if (itemText.IsEmpty())
        return;
    const char letter = itemText.GetChar(0);
    std::vector<char> changed = readLetters();
    const int index = mStrip->getCurrentIndex();
    // An empty sequence has no position to change.
    if (index < 0 || index >= int(changed.size()))
        return;
    changed[size_t(index)] = letter;
    auto *model = dynamic_cast<ZylModel::ConstructableModel *>(getModel());
    if (!model)
        return;
    // Getting past the bounds check means readLetters returned letters, so the individual, its
    // model individual and the sequence are all set here.
    model->setIndivSequence1(mIndividual->mIndividual, mSequence, changed);
    mStrip->setSequence(jovString(changed), index);
    // The drawn individual keeps its own copy of the letters of mSequenceName, and DrawTool names
    // nucleotide pictures from it. It is read again before the picture is rebuilt, or those names
    // could keep the old letter.
    if (mIndividual->mIndividual && !mIndividual->mSequenceName.IsEmpty())
        mIndividual->mSequence = mIndividual->mIndividual->getSequence1(mIndividual->mSequenceName);
    if (mWindow)
        mWindow->updateIndivImages(-1);
    mStrip->repaint();
    // Sent last, so that listeners run after the model and the strip have the new letter.
    broadcast("IndividualEvent", getModelId());
}

} // namespace vornik
