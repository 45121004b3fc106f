/*
 * Compares the letter sequences of individuals dropped on a view with that of the first one, the
 * reference. onDrop passes the dragged individuals to addIndividual, which builds a row through
 * createRow; the row's constructor makes a SequenceView strip, counts the differences and fills
 * the cells, and layout then places the rows. The header and reference rows stay fixed at the top
 * while the others scroll below them. mRows holds the scrolling rows, whereas mStrips also holds
 * the reference's strip. A trash click becomes a command that comes back to deleteIndividual. The
 * species, sequence name and index are published in data holders.
 */
#include "ui/exercise/SequenceComparator.h"

#include "jovTools/base/jovMouse.h"
#include "jovTools/base/jovPrompt.h"
#include "jovTools/events/ActionText.h"
#include "jovTools/events/Listener.h"
#include "jovTools/events/ListenerEvent.h"
#include "jovTools/packets/jovDataPacket.h"
#include "jovTools/packets/jovDataPacketReceiver.h"
#include "jovTools/ui/jovBackgroundRenderer.h"
#include "jovTools/ui/jovGraphicsTool.h"
#include "jovTools/ui/jovScrollArea.h"
#include "jovTools/ui/jovViewableWidget.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/xml/jovXMLElement.h"
#include "model/core/Individual.h"
#include "model/core/ModelSite.h"
#include "model/core/SimulationSite.h"
#include "model/core/Species.h"
#include "model/core/VisibleModel.h"
#include "ui/infowindow/SequenceView.h"
#include "ui/landscape/DragSource.h"
#include "ui/landscape/DrawTool.h"
#include "ui/landscape/UIIndividual.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QStringList>

#include <algorithm>
#include <memory>

using jovTools::jovColor;
using jovTools::jovPosition;
using jovTools::jovRect;
using jovTools::jovString;
using jovTools::jovView;
using jovTools::jovViewable;
using jovTools::jovXMLElement;

namespace vornik {

namespace seqcomparatorparts {

const int kDefaultColumnWidth = 50;

// The letters carry no terminating zero, so the length is passed along; an empty vector gives an
// empty string.
jovString textOf(const std::vector<char> &letters)
{
    return jovString(QByteArray(letters.data(), int(letters.size())));
}

// Drops and clicks belong to the comparator: its parts neither take drags
// nor (apart from the rows) clicks.
void passInputOn(QWidget *widget, bool clicksToo)
{
    // Qt offers a drag to the nearest ancestor that accepts drops, so refusing here lets it climb
    // to the comparator, which is the one that accepts.
    widget->setAcceptDrops(false);
    // With this attribute the mouse event goes to the widget behind: a click on a cell, picture or
    // strip arrives at its row, which can then tell the comparator which row was hit.
    if (clicksToo)
        widget->setAttribute(Qt::WA_TransparentForMouseEvents, true);
}

} // namespace seqcomparatorparts

// ---------------------------------------------------------------------------
// the cells

SequenceComparatorCell::SequenceComparatorCell(jovViewable *parent, jovTools::jovGraphicsTool *tool,
                                               const jovString &text, const jovString &fontName)
    : jovView(parent, tool, true), mText(text)
{
    setTransparent(true);
    setViewableFont(fontName);
    seqcomparatorparts::passInputOn(this, true);
}

// The text is known at once, so it is reported as ready; the caller may pass null when it does not
// care.
jovString SequenceComparatorCell::getSpeakableText(bool *ready)
{
    if (ready)
        *ready = true;
    return mText;
}

void SequenceComparatorCell::setText(const jovString &text)
{
    mText = text;
    updateViewable();
}

void SequenceComparatorCell::draw()
{
    jovView::draw();
    jovTools::jovGraphicsTool *tool = getDrawTool();
    if (!tool || !tool->isActive() || mText.IsEmpty())
        return;
    // The position is the middle of the cell in the cell's own coordinates: a cell 50 wide and 40
    // high draws at (25, 20), wherever it sits in its row.
    const jovRect rect = getRect();
    tool->drawText(mText, jovPosition(rect.width() / 2.0f, rect.height() / 2.0f), getFontName());
}

// ---------------------------------------------------------------------------
// the rows

SequenceComparatorRow::SequenceComparatorRow(SequenceComparator *comparator, jovViewable *parent,
                                             jovTools::jovGraphicsTool *tool)
    : jovView(parent, tool, true), mComparator(comparator)
{
    setTransparent(true);
    setViewableFont(comparator->getFontName());
    seqcomparatorparts::passInputOn(this, false);
    // The header has neither picture nor strip: it passes the three labels, and addRowData puts
    // the sequence name in the last cell. The labels are read now, which is why configureWithXML
    // makes a new header after reading them.
    addRowData(nullptr, comparator->mGenerationLabel, comparator->mDiffsLabel, comparator->mSiteLabel, nullptr);
}

SequenceComparatorRow::SequenceComparatorRow(SequenceComparator *comparator, jovViewable *parent,
                                             jovTools::jovGraphicsTool *tool, UIIndividual *individual,
                                             int generation, const jovString &siteName)
    : jovView(parent, tool, true), mComparator(comparator), mGeneration(generation), mSiteName(siteName)
{
    // A negative red component stands for no row colour and leaves the row transparent.
    const jovColor &rowColor = comparator->getRowColor();
    if (rowColor.red < 0.0f) {
        setTransparent(true);
    } else if (getBackgroundRenderer()) {
        getBackgroundRenderer()->setBackgroundColor(rowColor);
    }
    setViewableFont(comparator->getFontName());
    seqcomparatorparts::passInputOn(this, false);

    // Stays null when the tool is no DrawTool or gives no image; the picture column is then left
    // blank. The image belongs to this row from here on, and addRowData deletes it.
    QImage *picture = nullptr;
    if (auto *drawTool = dynamic_cast<DrawTool *>(tool)) {
        individual->cacheImageNamesForIndex('0');
        picture = drawTool->getCombinedImage(individual, '0');
    }
    const jovString letters = seqcomparatorparts::textOf(individual->mSequence);
    // The first row made is the reference.
    if (!comparator->getSpecies()) {
        // The species is null until a reference exists, and again after deleteRow(-1). The
        // reference text must be set before the comparison below, so that the reference row is
        // measured against its own letters. The index published is the middle of the sequence: 300
        // letters give 150.
        comparator->mReferenceText = letters;
        comparator->setSpecies(individual->mSpecies, comparator->getSequenceName(), letters.Length() / 2);
    }
    auto *strip = new SequenceView(this, tool, comparator->getHighlightColor(), comparator->getPointerColor());
    strip->pointerImage = comparator->getPointerImage();
    strip->setViewableFont(comparator->getFontName());
    strip->setSequence(letters, comparator->getCurrentIndex());
    // The reference's strip is registered as well, so index changes reach it together with the
    // others. The strip is a child of this row, and deleteRow must take it off the list before the
    // row goes.
    comparator->mStrips.push_back(strip);
    mDifferenceCount = strip->compareToSequence(comparator->getReferenceText(), true);

    // A generation below zero means unknown and is shown as an empty cell.
    addRowData(picture, generation < 0 ? jovString() : jovString::stringFromInt(generation),
               jovString::stringFromInt(mDifferenceCount), siteName, strip);
}

SequenceComparatorRow::~SequenceComparatorRow() = default;

// Returns null instead of a row when there is nothing to compare: no comparator or individual, no
// letters, or a species that is missing or has no sequences. The constructor relies on these
// checks and dereferences the individual without testing it.
SequenceComparatorRow *SequenceComparatorRow::createRow(SequenceComparator *comparator, jovViewable *parent,
                                                        jovTools::jovGraphicsTool *tool, UIIndividual *individual,
                                                        int generation, const jovString &siteName)
{
    if (!comparator || !individual || individual->mSequence.empty() || !individual->mSpecies
        || individual->mSpecies->getAllSequences().empty())
        return nullptr;
    return new SequenceComparatorRow(comparator, parent, tool, individual, generation, siteName);
}

// Hands the click on with the row itself as the view, because the comparator finds out which row
// was meant by comparing that pointer.
void SequenceComparatorRow::onMouseDown(jovPosition p, bool shift, bool control, jovView *)
{
    if (mComparator)
        mComparator->onMouseDown(p, shift, control, this);
}

// The cells are added in the order generation, differences, site, then strip or sequence name.
// layoutRow matches them to the column widths by position, and addIndividual expects the header's
// name to be the last cell, so the order must stay the same in all three.
void SequenceComparatorRow::addRowData(QImage *picture, const jovString &generation, const jovString &differences,
                                       const jovString &site, SequenceView *strip)
{
    if (picture) {
        mPicture = new QLabel(this);
        mPicture->setPixmap(QPixmap::fromImage(*picture));
        mPicture->setAlignment(Qt::AlignCenter);
        mPicture->setAutoFillBackground(false);
        seqcomparatorparts::passInputOn(mPicture, true);
        mPicture->show();
        // The pixmap has its own copy of the pixels by now, so the image can go.
        delete picture;
    }
    jovTools::jovGraphicsTool *tool = getDrawTool();
    const jovString &font = getFontName();
    for (const jovString &text : {generation, differences, site})
        mCells.push_back(new SequenceComparatorCell(this, tool, text, font));
    if (strip) {
        mStrip = strip;
        seqcomparatorparts::passInputOn(strip, true);
        mCells.push_back(strip);
    } else {
        mCells.push_back(new SequenceComparatorCell(this, tool, mComparator->getSequenceName(), font));
    }
}

// Places picture and cells from left to right with gaps of 2. With widths of 50 and a row width of
// 400, the picture takes 2 to 52, the next three cells start at 54, 106 and 158, and the last one
// fills 210 to 398.
void SequenceComparatorRow::layoutRow()
{
    const std::vector<int> &widths = mComparator->getColumnWidths();
    const int height = int(getRect().height());
    int x = 2;
    const int pictureWidth = widths.empty() ? seqcomparatorparts::kDefaultColumnWidth : widths[0];
    if (mPicture)
        mPicture->setGeometry(x, 0, pictureWidth, height);
    // The picture column is skipped even in a row without a picture, so that the header's labels
    // stand above their columns.
    x += pictureWidth;
    // Measured by the viewport and not by the row's own rectangle: the header and reference rows
    // span the whole view, but their last column must end where that of the scrolling rows does.
    const int end = mComparator->rowWidth() - 2;
    for (size_t i = 0; i < mCells.size(); ++i) {
        x += 2;
        const bool last = i + 1 == mCells.size();
        // The last cell ignores the configured widths and takes what is left, or 0 when the other
        // columns already use up the row.
        const int width = last ? std::max(0, end - x) : (i + 1 < widths.size() ? widths[i + 1] : seqcomparatorparts::kDefaultColumnWidth);
        mCells[i]->setRect(jovRect(float(x), float(x + width), 0.0f, float(height)));
        x += width;
    }
}

// ---------------------------------------------------------------------------
// the comparator

SequenceComparator::SequenceComparator(jovViewable *parent, jovTools::jovGraphicsTool *tool, jovXMLElement *element,
                                       ZylModel::VisibleModel *model)
    : jovView(parent, tool, true), ModelUser(model)
{
    addViewableType("SequenceComparator");
    setAcceptDrops(true);
    // One width each for picture, generation, differences and site; the strip gets the rest.
    mColumnWidths.assign(4, seqcomparatorparts::kDefaultColumnWidth);
    // The list scrolls vertically only; the area draws a border and lets the
    // comparator's background show through.
    std::unique_ptr<jovXMLElement> areaElement(new jovXMLElement(jovString("ScrollArea")));
    areaElement->addElement(new jovXMLElement(jovString("FillViewport"), jovString("false")));
    mScrollArea = new jovTools::jovScrollArea(this, tool, areaElement.get(), nullptr);
    mScrollArea->setAlwaysShowVerticalScroller(true);
    mScrollArea->enableXScroller(false);
    mScrollArea->setTransparentBackground(true);
    mScrollArea->getViewport()->setTransparent(true);
    mScrollArea->setBorder(true);
    mScrollContent = new jovTools::jovViewableWidget(this);
    mScrollContent->setTransparent(true);
    mScrollArea->setTarget(mScrollContent);
    mScrollArea->showViewable(true);
    for (QWidget *widget : {static_cast<QWidget *>(mScrollArea), static_cast<QWidget *>(mScrollArea->getViewport()),
                            static_cast<QWidget *>(mScrollContent)})
        seqcomparatorparts::passInputOn(widget, false);
    // Clears the species before any individual is there: the data holder then says "none", while
    // the holders for sequence name and index keep what they had.
    setSpecies(nullptr, jovString(), -1);
    // Comes last because it lays out the view, which needs the scroll area and its content to
    // exist.
    SequenceComparator::configureWithXML(element);
}

SequenceComparator::~SequenceComparator()
{
    // The lists point at widgets that are about to be deleted with the scroll area, so they are
    // emptied first.
    mStrips.clear();
    mRows.clear();
    // The rows below the reference live in the area's viewport.
    delete mScrollArea;
    mScrollArea = nullptr;
    mScrollContent = nullptr;
}

// Null leaves the view without a header row and without listeners; layout copes with a missing
// header. Elements that are absent keep the current settings. A row takes its colour and font when
// it is made, but heights and column widths are read at each layout, so these also change rows
// that already exist.
void SequenceComparator::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    jovView::configureWithXML(element);
    ModelUser::configureWithXML(element);
    // The listeners are registered for one model's id, so ModelUser must have read its
    // configuration first.
    for (const char *event : {"SimulationReset", "UpdateSequenceComparator", "IndividualEvent"})
        Listener::registerListener(event, this, getModelId());

    if (jovXMLElement *child = element->getFirstChild("RowHeight"))
        mRowHeight = std::max(1, int(child->getIntValue()));
    if (jovXMLElement *child = element->getFirstChild("RowColor"))
        mRowColor = jovColor(child);
    if (jovXMLElement *child = element->getFirstChild("SequenceHighlightColor"))
        mHighlightColor = jovColor(child);
    if (jovXMLElement *child = element->getFirstChild("SequencePointerColor"))
        mPointerColor = jovColor(child);
    if (jovXMLElement *child = element->getFirstChild("SequencePointerImage"))
        mPointerImage = child->getValue();
    if (jovXMLElement *child = element->getFirstChild("GenerationLabel"))
        mGenerationLabel = child->getValue();
    if (jovXMLElement *child = element->getFirstChild("DiffsLabel"))
        mDiffsLabel = child->getValue();
    if (jovXMLElement *child = element->getFirstChild("SiteLabel"))
        mSiteLabel = child->getValue();
    if (jovXMLElement *child = element->getFirstChild("SequenceName"))
        mSequenceName = child->getValue();
    if (jovXMLElement *child = element->getFirstChild("ColumnWidth")) {
        // An empty value (or one without a single number) keeps the default.
        std::vector<int> widths;
        for (const QString &part : child->getValue().toQString().split(',', Qt::SkipEmptyParts)) {
            const QString trimmed = part.trimmed();
            if (!trimmed.isEmpty())
                widths.push_back(std::max(0, trimmed.toInt()));
        }
        if (widths.empty())
            widths.push_back(seqcomparatorparts::kDefaultColumnWidth);
        // Missing widths repeat the first one: "40,60" becomes 40, 60, 40, 40. At least one entry
        // must exist by now, which the default above ensures.
        while (widths.size() < 4)
            widths.push_back(widths.front());
        mColumnWidths = widths;
    }
    if (jovXMLElement *child = element->getFirstChild("SubtractRefGenerationForPlot"))
        mSubtractRefGeneration = child->getBoolValue();

    delete mHeaderRow;
    mHeaderRow = new SequenceComparatorRow(this, this, getDrawTool());
    layout(false);
}

void SequenceComparator::setRect(jovRect rect)
{
    jovView::setRect(rect);
    layout(false);
}

void SequenceComparator::onResize()
{
    jovView::onResize();
    layout(false);
}

jovString SequenceComparator::getSpeciesName() const
{
    return mSpecies ? mSpecies->getName() : jovString("none");
}

// A negative index means there is none to publish and leaves the data holder as it was.
void SequenceComparator::publishIndex(int index)
{
    if (index >= 0)
        jovTools::jovDataHolder::setDataHolderValue("nucleotide_seqindex", jovString::stringFromInt(index));
}

// Takes null to forget the species. The action at the end names no comparator, so the command
// fills in nothing from this view; addIndividual therefore runs it again with the view's id once
// the reference row stands.
void SequenceComparator::setSpecies(ZylModel::Species *species, const jovString &sequenceName, int index)
{
    mSpecies = species;
    jovTools::jovDataHolder::setDataHolderValue("nucleotide_species", getSpeciesName());
    if (!sequenceName.IsEmpty())
        jovTools::jovDataHolder::setDataHolderValue("nucleotide_seqname", sequenceName);
    publishIndex(index);
    performAction("action=configurenucleotides");
}

// The first individual accepted becomes the reference, and later ones become rows in the scrolling
// list. The individual is only read here and stays the caller's.
void SequenceComparator::addIndividual(UIIndividual *individual, int generation, const jovString &siteName)
{
    if (!individual || individual->mSequence.empty() || !individual->mSpecies
        || individual->mSpecies->getAllSequences().empty())
        return;
    // Without a name of its own the comparator compares the sequence the
    // individual was drawn with.
    if (mSequenceName.IsEmpty() && !individual->mSequenceName.IsEmpty()) {
        // An adopted name stays when the rows are deleted, so the next reference is compared under
        // the same name. The header was built before the name was known and has to be updated by
        // hand.
        mSequenceName = individual->mSequenceName;
        if (mHeaderRow && !mHeaderRow->getCells().empty())
            if (auto *name = dynamic_cast<SequenceComparatorCell *>(mHeaderRow->getCells().back()))
                name->setText(mSequenceName);
    }
    if (mReferenceRow) {
        if (SequenceComparatorRow *row =
                SequenceComparatorRow::createRow(this, mScrollContent, getDrawTool(), individual, generation, siteName)) {
            mRows.push_back(row);
            row->show();
        }
    } else {
        // The reference text is the individual's own sequence of the chosen name when it can be
        // had, else the letters it was drawn with. It is read before the row is made but stored
        // afterwards, because the row's constructor stores the drawn letters in the same member.
        jovString letters;
        if (individual->mIndividual && !mSequenceName.IsEmpty())
            letters = seqcomparatorparts::textOf(individual->mIndividual->getSequence1(mSequenceName));
        if (letters.IsEmpty())
            letters = seqcomparatorparts::textOf(individual->mSequence);
        mReferenceRow = SequenceComparatorRow::createRow(this, this, getDrawTool(), individual, generation, siteName);
        if (!mReferenceRow)
            return;
        mReferenceRow->setTransparent(true);
        mReferenceText = letters;
        // The reference row made the species known and published it.
        performAction(ActionText("configurenucleotides").arg("sequencecomparator", getViewId()));
    }
    // Scrolls to the end so that the row just added is in view.
    layout(true);
}

// Row 0 is the first one below the reference, and a negative row means the reference and all the
// others. With 3 rows, 2 is the last valid index and 3 changes nothing. An empty question deletes
// without asking.
void SequenceComparator::deleteIndividual(int row, const jovString &question)
{
    if (row >= 0 && size_t(row) >= mRows.size()) {
        layout(false);
        return;
    }
    if (!question.IsEmpty() && !jovTools::jovPrompt::askYesNoQuestion(jovString(), question, true, this)) {
        layout(false);
        return;
    }
    // The question ran an event loop: the rows may have changed meanwhile.
    if (row < 0 || size_t(row) < mRows.size())
        deleteRow(row);
    layout(false);
}

void SequenceComparator::deleteRow(int row)
{
    // Rows go at the next turn of the event loop: a trash click deletes the
    // row it came from while the row is still handling the click.
    auto discard = [](SequenceComparatorRow *doomed) {
        if (!doomed)
            return;
        // Deletion comes later, so the row is hidden now to vanish from the view at once.
        doomed->hide();
        doomed->deleteLater();
    };
    // The other rows were measured against the reference and mean nothing without it, so they go
    // too. Clearing the species makes the next individual the new reference.
    if (row < 0) {
        discard(mReferenceRow);
        mReferenceRow = nullptr;
        for (SequenceComparatorRow *doomed : mRows)
            discard(doomed);
        mRows.clear();
        mStrips.clear();
        mReferenceText = jovString();
        setSpecies(nullptr, jovString(), -1);
        return;
    }
    if (size_t(row) >= mRows.size())
        return;
    SequenceComparatorRow *doomed = mRows[size_t(row)];
    mRows.erase(mRows.begin() + row);
    // The strip is found by pointer because the two lists are offset: the reference's strip comes
    // first in mStrips, so row 0 has the strip at position 1.
    mStrips.erase(std::remove(mStrips.begin(), mStrips.end(), doomed->getStrip()), mStrips.end());
    discard(doomed);
}

void SequenceComparator::setSequenceIndex(int index)
{
    for (SequenceView *strip : mStrips)
        strip->setIndex(index);
    // Kept even when there are no strips, since a new row starts its strip at this index.
    mCurrentIndex = index;
}

void SequenceComparator::setSequenceIndexRelative(double fraction)
{
    for (SequenceView *strip : mStrips)
        strip->setIndexRelative(fraction);
    // Sequences of different lengths can end at different indices for the same fraction; the strip
    // added last decides which one new rows start with.
    mCurrentIndex = mStrips.empty() ? 0 : mStrips.back()->getCurrentIndex();
}

// Sends one point for each row below the reference, with the generation as x and the number of
// differences as y. If the reference is of generation 10, a row of generation 25 with 7
// differences gives (15, 7) when subtracting and (25, 7) otherwise. Without a reference or a
// receiver nothing is sent.
void SequenceComparator::sendDataToDataReceiver(const jovString &receiverName)
{
    if (!mReferenceRow)
        return;
    jovTools::jovDataPacketReceiver *receiver = jovTools::jovDataPacketReceiver::getDataPacketReceiver(receiverName);
    if (!receiver)
        return;
    const int referenceGeneration = mSubtractRefGeneration ? mReferenceRow->getGeneration() : 0;
    std::vector<float> x;
    std::vector<float> y;
    for (SequenceComparatorRow *row : mRows) {
        x.push_back(float(row->getGeneration() - referenceGeneration));
        y.push_back(float(row->getDifferenceCount()));
    }
    jovTools::jovDataPacket packet;
    packet.addData(x, "x");
    packet.addData(y, "y");
    receiver->receiveDataPacket(packet, false);
}

int SequenceComparator::rowWidth() const
{
    return mScrollArea ? int(mScrollArea->getViewport()->getClientRect().width()) : 0;
}

void SequenceComparator::layout(bool scrollToEnd)
{
    // setRect and onResize call layout as well, so the flag stops a resize caused by the work
    // below from starting it over. It must be reset on the way out, or no later layout would run.
    if (mLayingOut || !mScrollArea || !mScrollContent)
        return;
    mLayingOut = true;
    const jovRect client = getClientRect();
    const int width = int(client.width());
    const int height = int(client.height());
    const int rowHeight = mRowHeight;
    // The area first, so the rows are as wide as its viewport now is.
    mScrollArea->setRect(
        jovRect(0.0f, float(width), float(2 * rowHeight), float(std::max(height, 2 * rowHeight))));
    if (mHeaderRow) {
        mHeaderRow->setRect(jovRect(0.0f, float(width), 0.0f, float(rowHeight)));
        mHeaderRow->layoutRow();
    }
    if (mReferenceRow) {
        mReferenceRow->setRect(jovRect(0.0f, float(width), float(rowHeight), float(2 * rowHeight)));
        mReferenceRow->layoutRow();
    }
    const jovRect viewport = mScrollArea->getViewport()->getClientRect();
    const int viewportWidth = int(viewport.width());
    const int viewportHeight = int(viewport.height());
    int top = 0;
    for (SequenceComparatorRow *row : mRows) {
        row->setRect(jovRect(0.0f, float(viewportWidth), float(top), float(top + rowHeight)));
        row->layoutRow();
        top += rowHeight;
    }
    const int contentHeight = top;
    // How far the content sticks out of the viewport. Ten rows of 40 in a viewport of 120 give
    // 280; at a scroller fraction of 0.5 the offset is 140, and the content runs from -140 to 260.
    const int overflow = std::max(0, contentHeight - viewportHeight);
    int offset = overflow;
    if (!scrollToEnd) {
        const float fraction = mScrollArea->getScrollerValues(true).y;
        // A negative fraction is not used as a position, and the list then stays at its end.
        if (fraction >= 0.0f)
            offset = int(fraction * float(overflow));
    }
    mScrollContent->setRect(jovRect(0.0f, float(viewportWidth), float(-offset), float(contentHeight - offset)));
    mScrollArea->updateScrollers();
    mLayingOut = false;
    updateViewable();
}

void SequenceComparator::listen(ListenerEvent event, void *source)
{
    jovView::listen(event, source);
    if (event.isEvent("simulationreset")) {
        // After a reset the reference and its rows are dropped without a question, as the empty
        // text makes deleteIndividual skip the prompt.
        deleteIndividual(-1, jovString());
    } else if (event.isEvent("updatesequencecomparator") || event.isEvent("individualevent")) {
        updateViewable();
    }
}

// Rows call this with themselves as the view. Outside trash mode a click on a row ends here, and
// one on the comparator itself gets the usual handling. In trash mode nothing is deleted directly:
// the command carries row and question to deleteIndividual, which asks.
void SequenceComparator::onMouseDown(jovPosition p, bool shift, bool control, jovView *view)
{
    if (jovTools::jovMouse::getMode() != "trash") {
        if (view == this)
            jovView::onMouseDown(p, shift, control, view);
        return;
    }
    ActionText action("deleteseqcomprow");
    action.arg("sequencecomparator", getViewId());
    if (mReferenceRow && view == mReferenceRow) {
        performAction(action.words("*row=-1*message=Are you sure you want to delete the reference individual and all "
                                   "other individuals?"));
        return;
    }
    // The position in mRows is the row number the command expects, so the second row below the
    // reference sends 1. A click on the free area matches no row and does nothing.
    const auto found = std::find(mRows.begin(), mRows.end(), view);
    if (found != mRows.end())
        performAction(
            action.arg("row", jovString::stringFromInt(int(found - mRows.begin()))).words("*message=Delete row?"));
}

bool SequenceComparator::dragIsIndividual() const
{
    return DragSource::sDragSource && DragSource::sDragSource->getDragDataType() == "individual";
}

bool SequenceComparator::onDragEnter()
{
    return dragIsIndividual();
}

bool SequenceComparator::onDragMove(jovPosition &)
{
    return dragIsIndividual();
}

bool SequenceComparator::onDrop(jovPosition &)
{
    DragSource *source = DragSource::sDragSource;
    DragSource::sDragSource = nullptr; // no other view takes this drop
    if (!source || !(source->getDragDataType() == "individual"))
        return false;
    const jovString siteName = source->getDragSourceSite();
    // Remains -1, which a row shows as blank, when there is no model, the site is unnamed or
    // unknown, or it has no simulation.
    int generation = -1;
    if (ZylModel::VisibleModel *model = getModel()) {
        ZylModel::ModelSite *site = siteName.IsEmpty() ? nullptr : model->getModelSite(siteName);
        if (ZylModel::SimulationSite *running = site ? site->getSimulationSite() : nullptr)
            generation = int(running->getTimestep());
    }
    // The source's copies of its drawn individuals are ours.
    std::vector<std::unique_ptr<UIIndividual>> dragged;
    // All copies are taken over before the first is added, so each is freed when the function
    // ends, including those addIndividual turns down. Rows read an individual only while they are
    // being built and keep no pointer to it.
    for (UIIndividual *copy : source->getDragIndividuals())
        dragged.emplace_back(copy);
    for (const std::unique_ptr<UIIndividual> &individual : dragged)
        addIndividual(individual.get(), generation, siteName);
    updateViewable();
    return true;
}

} // namespace vornik
