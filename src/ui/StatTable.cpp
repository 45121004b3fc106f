/*
 * Builds the rows of a statistics table from XML and draws them. Configuration settles the model,
 * the default figures and the layout, then makes one entry per element, each loading its statistic
 * through the model. Model events arrive in listen, which passes them to the do-stepper; in
 * updateDoStepper the entries fetch their values again and a redraw is requested. draw paints only
 * the stored texts, so painting never queries the model's statistics.
 */
#include "ui/StatTable.h"

#include "jovTools/base/jovPrompt.h"
#include "jovTools/events/Listener.h"
#include "jovTools/packets/jovDataPacket.h"
#include "jovTools/stat/jovStat.h"
#include "jovTools/stat/jovStatLoader.h"
#include "jovTools/ui/jovGraphicsTool.h"
#include "jovTools/xml/jovXMLElement.h"
#include "model/core/VisibleModel.h"

#include <algorithm>

using jovTools::jovPosition;
using jovTools::jovString;
using jovTools::jovXMLElement;

namespace vornik {

namespace {

// Used both to register and to filter in listen, so an event added here is followed in both
// places.
const char *const kStatTableEvents[] = {"IndividualEvent", "ModelEvent", "Transplantation", "SpeciesRemoved"};

// First letter l: left, r: right, anything else centred (any case).
int alignmentOf(jovXMLElement *element, const char *name, const char *otherName)
{
    jovXMLElement *child = element->getFirstChild(name);
    if (!child)
        child = element->getFirstChild(otherName);
    if (!child)
        return jovTools::jovAlignCenter;
    // The cast to unsigned char is needed because std::tolower is undefined for negative char
    // values.
    const char first = char(std::tolower(static_cast<unsigned char>(child->getValue(false).GetChar(0))));
    if (first == 'l')
        return jovTools::jovAlignLeft;
    if (first == 'r')
        return jovTools::jovAlignRight;
    return jovTools::jovAlignCenter;
}

} // namespace

// ---------------------------------------------------------------------------
// StatTableEntry

StatTableEntry::StatTableEntry(jovXMLElement *element, int defaultSigFigs, jovTools::jovStatLoader *loader)
    : jovDataHolder(jovString(), jovString(), false), mSigFigs(defaultSigFigs)
{
    if (!element)
        return;
    if (jovXMLElement *sigFigs = element->getFirstChild("SigFigs"))
        mSigFigs = int(sigFigs->getIntValue(false));
    jovXMLElement *statElement = element->getFirstChild("Stat");
    if (!statElement)
        statElement = element->getFirstChild("SimStat");
    // A missing element counts as an error, but a missing loader does not: the entry then has no
    // statistic and no alert appears.
    std::vector<jovString> errors;
    if (!statElement)
        errors.push_back("No 'Stat' tag found while trying to load a statistic");
    else if (loader)
        mStat.reset(loader->loadStatistic(statElement, &errors));
    if (!errors.empty()) {
        jovString text("Error(s) loading stat table entry:\n");
        for (size_t i = 0; i < errors.size(); ++i) {
            if (i > 0)
                text += ", ";
            text += errors[i];
        }
        jovTools::jovPrompt::alert("Error", text);
    }
    if (jovXMLElement *color = element->getFirstChild("TextColor"))
        mTextColor = jovTools::jovColor(color);
    mLabel = element->getChildValue("Label");
    jovDataHolder::configureWithXML(element);
}

// Defined here because the header only forward-declares jovStat, and the unique_ptr needs the
// complete type to destroy it.
StatTableEntry::~StatTableEntry() = default;

void StatTableEntry::update()
{
    if (!mStat)
        return;
    jovTools::jovDataPacket packet;
    mStat->getCurrentDataValues(packet);
    mValue = packet.getDataValuesAsString(mSigFigs, jovTools::jovDataPacket::kDefaultKey);
}

// ---------------------------------------------------------------------------
// StatTable

StatTable::StatTable(jovTools::jovViewable *parent, jovTools::jovGraphicsTool *tool, jovXMLElement *element)
    : jovView(parent, tool, true), ModelUser(nullptr), DoStepper(this)
{
    addViewableType("StatTable");
    // An override in a derived class would not run from this constructor; the qualified call makes
    // that plain.
    StatTable::configureWithXML(element);
    for (const char *option : {"Copy View", "Print", "Enlarged View"})
        addContextMenuOption(option, nullptr);
}

StatTable::~StatTable() = default;

void StatTable::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    jovView::configureWithXML(element);
    ModelUser::configureWithXML(element);
    DoStepper::configureWithXML(getViewId(), element);
    // Read after ModelUser has taken its settings from the element, so that the events are
    // followed for the configured model.
    const jovString modelId = getModelId();
    for (const char *event : kStatTableEvents)
        Listener::registerListener(event, this, modelId);

    if (jovXMLElement *width = element->getFirstChild("LabelWidth"))
        mLabelWidth = int(width->getIntValue(false));
    if (jovXMLElement *height = element->getFirstChild("RowHeight"))
        mRowHeight = int(height->getIntValue(false));
    // Must be read before the entries are made below, as each takes it as its starting value.
    if (jovXMLElement *sigFigs = element->getFirstChild("DefaultSigFigs"))
        mDefaultSigFigs = int(sigFigs->getIntValue(false));
    mLabelAlign = alignmentOf(element, "LabelAlign", "LabelHAlign");
    mValueAlign = alignmentOf(element, "ValueAlign", "ValueHAlign");

    std::vector<jovXMLElement *> entryElements = element->getChildren(jovString("StatTableEntry"));
    if (entryElements.empty())
        entryElements = element->getChildren(jovString("StatEntry"));
    // These rows follow the entries above and are grouped by tag, not by document order: a
    // "ParameterStat" written first still comes after each "PopulationStat".
    for (const char *name : {"PopulationStat", "SiteTraitStat", "AlleleFrequencyStat", "ParameterStat"}) {
        for (jovXMLElement *child : element->getChildren(jovString(name)))
            entryElements.push_back(child);
    }
    // The model serves as the statistic loader; with none, the rows are made without statistics
    // and only their labels have text.
    ZylModel::VisibleModel *model = getModel();
    for (jovXMLElement *entry : entryElements)
        mEntries.push_back(std::make_unique<StatTableEntry>(entry, mDefaultSigFigs, model));
}

int StatTable::getRowHeight()
{
    if (mRowHeight > 0)
        return mRowHeight;
    // No entries: no rows to share the height.
    if (mEntries.empty())
        return 0;
    // Integer division: a height of 200 shared by 3 rows gives 66 each and leaves 2 over.
    return int(getClientRect().height()) / int(mEntries.size());
}

// With a row height of 20, row 0 is centred at 10 and row 2 at 10 + 40 = 50.
int StatTable::rowCentre(int row)
{
    const int height = getRowHeight();
    return height / 2 + row * height;
}

// With a label width of 100, x is 0 for left, 50 for centred and 100 for right alignment.
jovPosition StatTable::labelAnchor(int row)
{
    float x = float(mLabelWidth / 2);
    if (mLabelAlign == jovTools::jovAlignLeft)
        x = 0.0f;
    else if (mLabelAlign == jovTools::jovAlignRight)
        x = float(mLabelWidth);
    return jovPosition(x, float(rowCentre(row)));
}

// With a label width of 100 in a view 300 wide, x is 101 for left, (100 + 300) / 2 = 200 for
// centred and 300 for right alignment.
jovPosition StatTable::valueAnchor(int row)
{
    const int width = int(getClientRect().width());
    float x = float((mLabelWidth + width) / 2);
    if (mValueAlign == jovTools::jovAlignLeft)
        x = float(mLabelWidth + 1);
    else if (mValueAlign == jovTools::jovAlignRight)
        x = float(width);
    return jovPosition(x, float(rowCentre(row)));
}

void StatTable::draw()
{
    jovView::draw();
    jovTools::jovGraphicsTool *tool = getDrawTool();
    // A height of 0 also arises when there are more rows than units of height, and then no row is
    // drawn.
    if (!tool || mEntries.empty() || getRowHeight() <= 0)
        return;
    const jovTools::jovColor previous = tool->setForeground(jovTools::jovColor(0.0f, 0.0f, 0.0f, 1.0f));
    const jovString labelFont = getLabelFontName().IsEmpty() ? getFontName() : getLabelFontName();
    for (size_t i = 0; i < mEntries.size(); ++i) {
        const StatTableEntry &entry = *mEntries[i];
        const jovTools::jovColor color = entry.getTextColor();
        tool->drawText(entry.getLabel(), labelAnchor(int(i)), labelFont, mLabelAlign, jovTools::jovAlignCenter, false,
                       &color);
        // getData is not const in the data-holder interface, hence the cast; here it only returns
        // the stored text.
        tool->drawText(const_cast<StatTableEntry &>(entry).getData(), valueAnchor(int(i)), getFontName(), mValueAlign,
                       jovTools::jovAlignCenter, false, &color);
    }
    tool->setForeground(previous);
}

void StatTable::listen(ListenerEvent event, void *source)
{
    jovView::listen(event, source);
    for (const char *name : kStatTableEvents) {
        if (event.isEvent(name)) {
            // One update covers the whole table, so the first matching name ends the search.
            DoStepper::UpdateDoStepperWithId(getViewId(), nullptr);
            return;
        }
    }
}

void StatTable::updateDoStepper()
{
    ZylModel::VisibleModel *model = getModel();
    // During a step the rows keep their previous texts, but the view is still redrawn.
    if (model && !model->isProcessingStep()) {
        for (auto &entry : mEntries)
            entry->update();
    }
    updateViewable();
}

// Repaints the stored texts without asking the statistics again.
void StatTable::redrawDoStepper()
{
    updateViewable();
}

} // namespace vornik
