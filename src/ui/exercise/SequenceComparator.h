#pragma once
// An exercise view in which the student lines individuals up by one of their
// DNA or RNA sequences. Individuals are dragged in from a landscape: the first
// one becomes the reference (a fixed row under the header), every later one a
// row in the scrolling list below. A row shows the individual's picture, the
// generation (the timestep of the site it came from, at the drop), its number
// of differences from the reference, the site's name and a sequence strip on
// which the differing positions are highlighted. All strips share one index,
// so the rows move along the sequence together. Rows are deleted with the
// "trash" mouse mode; commands clear the view, move the index and send the
// rows' generations and differences to a data-packet receiver. While a
// reference exists the comparator publishes its species, sequence and index
// in the data holders "nucleotide_species", "nucleotide_seqname" and
// "nucleotide_seqindex" for the landscapes' nucleotide drawing.
//
// Element ("SequenceComparator"), besides the view's and the model's
// settings: RowHeight (30), RowColor (transparent), SequenceHighlightColor,
// SequencePointerColor, SequencePointerImage, GenerationLabel ("Gen"),
// DiffsLabel ("Diffs"), SiteLabel ("Site"), SequenceName, ColumnWidth
// (comma-separated, padded with its first value to four: picture,
// generation, differences, site; 50) and SubtractRefGenerationForPlot.
// Main thread only.

#include "data/ModelUser.h"
#include "jovTools/spatial/jovColor.h"
#include "jovTools/text/jovString.h"
#include "jovTools/ui/jovView.h"

#include <vector>

class QLabel;

namespace jovTools {
class jovScrollArea;
class jovViewableWidget;
class jovXMLElement;
} // namespace jovTools
namespace ZylModel {
class Species;
}

namespace vornik {

class SequenceComparator;
class SequenceView;
class UIIndividual;

// One text cell of a row, drawn centred in the comparator's font.
class SequenceComparatorCell : public jovTools::jovView
{
public:
    SequenceComparatorCell(jovTools::jovViewable *parent, jovTools::jovGraphicsTool *tool,
                           const jovTools::jovString &text, const jovTools::jovString &fontName);
    jovTools::jovString getSpeakableText(bool *ready) override;
    void draw() override;
    const jovTools::jovString &getText() const { return mText; }
    void setText(const jovTools::jovString &text);

private:
    jovTools::jovString mText;
};

class SequenceComparatorRow : public jovTools::jovView
{
public:
    // The header: the three column labels and the sequence name, no picture.
    SequenceComparatorRow(SequenceComparator *comparator, jovTools::jovViewable *parent,
                          jovTools::jovGraphicsTool *tool);
    // A row of the drawn individual (which must carry nucleotides).
    SequenceComparatorRow(SequenceComparator *comparator, jovTools::jovViewable *parent,
                          jovTools::jovGraphicsTool *tool, UIIndividual *individual, int generation,
                          const jovTools::jovString &siteName);
    ~SequenceComparatorRow() override;

    // A new row, or null when the drawn individual has no nucleotides or its
    // species has no sequences.
    static SequenceComparatorRow *createRow(SequenceComparator *comparator, jovTools::jovViewable *parent,
                                            jovTools::jovGraphicsTool *tool, UIIndividual *individual,
                                            int generation, const jovTools::jovString &siteName);

    // A click goes to the comparator with the row as the clicked view.
    void onMouseDown(jovTools::jovPosition p, bool shift, bool control, jovTools::jovView *view) override;

    // The cells (the picture is owned from then on; null: none); the strip
    // may be null (the header gets a label of the sequence name instead).
    void addRowData(QImage *picture, const jovTools::jovString &generation, const jovTools::jovString &differences,
                    const jovTools::jovString &site, SequenceView *strip);
    void layoutRow();

    int getGeneration() const { return mGeneration; }
    int getDifferenceCount() const { return mDifferenceCount; }
    const jovTools::jovString &getSiteName() const { return mSiteName; }
    SequenceView *getStrip() const { return mStrip; }
    QLabel *getPictureLabel() const { return mPicture; }
    const std::vector<jovTools::jovView *> &getCells() const { return mCells; }

private:
    SequenceComparator *mComparator = nullptr;
    int mGeneration = -1;
    int mDifferenceCount = 0;
    jovTools::jovString mSiteName;
    QLabel *mPicture = nullptr;
    SequenceView *mStrip = nullptr;
    std::vector<jovTools::jovView *> mCells;
};

class SequenceComparator : public jovTools::jovView, public ModelUser
{
public:
    SequenceComparator(jovTools::jovViewable *parent, jovTools::jovGraphicsTool *tool,
                       jovTools::jovXMLElement *element, ZylModel::VisibleModel *model = nullptr);
    ~SequenceComparator() override;

    void configureWithXML(jovTools::jovXMLElement *element) override;
    void setRect(jovTools::jovRect rect) override;
    void listen(ListenerEvent event, void *source) override;
    void onMouseDown(jovTools::jovPosition p, bool shift, bool control, jovTools::jovView *view) override;
    bool onDragEnter() override;
    bool onDragMove(jovTools::jovPosition &p) override;
    bool onDrop(jovTools::jovPosition &p) override;
    void onResize() override;

    // Keeps the species and publishes it ("none" without one), the sequence
    // name when not empty and the index when not negative; then configures
    // the nucleotide drawing for the comparator's model.
    void setSpecies(ZylModel::Species *species, const jovTools::jovString &sequenceName, int index);
    // The first individual becomes the reference, later ones rows.
    void addIndividual(UIIndividual *individual, int generation, const jovTools::jovString &siteName);
    // A negative row deletes every row and the reference; otherwise the row
    // of that number below the reference. A non-empty question is asked
    // first (anything but yes only lays out again).
    void deleteIndividual(int row, const jovTools::jovString &question);
    void deleteRow(int row);
    void clearSequences(const jovTools::jovString &question) { deleteIndividual(-1, question); }
    // Every strip to the index (each clamps it); the index is kept unclamped.
    void setSequenceIndex(int index);
    // Every strip to the fraction of its sequence; the last strip's index
    // becomes the current one (0 without strips).
    void setSequenceIndexRelative(double fraction);
    // Per row below the reference, "x" the generation (less the reference's
    // with the subtract flag) and "y" the differences; nothing without a
    // reference or without a receiver of that name.
    void sendDataToDataReceiver(const jovTools::jovString &receiverName);
    void layout(bool scrollToEnd);

    ZylModel::Species *getSpecies() const { return mSpecies; }
    jovTools::jovString getSpeciesName() const;
    int getCurrentIndex() const { return mCurrentIndex; }
    const jovTools::jovString &getSequenceName() const { return mSequenceName; }
    const jovTools::jovString &getReferenceText() const { return mReferenceText; }
    int getRowHeight() const { return mRowHeight; }
    const std::vector<int> &getColumnWidths() const { return mColumnWidths; }
    const jovTools::jovColor &getRowColor() const { return mRowColor; }
    const jovTools::jovColor &getHighlightColor() const { return mHighlightColor; }
    const jovTools::jovColor &getPointerColor() const { return mPointerColor; }
    const jovTools::jovString &getPointerImage() const { return mPointerImage; }
    bool getSubtractReferenceGeneration() const { return mSubtractRefGeneration; }
    SequenceComparatorRow *getHeaderRow() const { return mHeaderRow; }
    SequenceComparatorRow *getReferenceRow() const { return mReferenceRow; }
    const std::vector<SequenceComparatorRow *> &getRows() const { return mRows; }
    const std::vector<SequenceView *> &getStrips() const { return mStrips; }
    jovTools::jovScrollArea *getScrollArea() const { return mScrollArea; }
    jovTools::jovViewableWidget *getScrollContent() const { return mScrollContent; }

    // The width the rows' last cells reach to: the scroll area's viewport.
    int rowWidth() const;

private:
    friend class SequenceComparatorRow;

    bool dragIsIndividual() const;
    void publishIndex(int index);

    ZylModel::Species *mSpecies = nullptr;
    int mRowHeight = 30;
    std::vector<int> mColumnWidths;
    int mCurrentIndex = 0;
    jovTools::jovColor mRowColor{-1.0f, -1.0f, -1.0f, 1.0f};
    jovTools::jovColor mHighlightColor{0.2f, 0.8f, 0.2f, 1.0f};
    jovTools::jovColor mPointerColor{0.0f, 0.0f, 0.0f, 1.0f};
    jovTools::jovString mPointerImage;
    SequenceComparatorRow *mHeaderRow = nullptr;
    SequenceComparatorRow *mReferenceRow = nullptr;
    jovTools::jovString mGenerationLabel = "Gen";
    jovTools::jovString mDiffsLabel = "Diffs";
    jovTools::jovString mSiteLabel = "Site";
    jovTools::jovString mSequenceName;
    jovTools::jovString mReferenceText;
    jovTools::jovViewableWidget *mScrollContent = nullptr;
    jovTools::jovScrollArea *mScrollArea = nullptr;
    std::vector<SequenceView *> mStrips;
    std::vector<SequenceComparatorRow *> mRows;
    bool mSubtractRefGeneration = false;
    bool mLayingOut = false;
};

} // namespace vornik
