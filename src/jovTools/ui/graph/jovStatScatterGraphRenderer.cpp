/*
 * Loads a list of statistics from XML and turns their current values into plotted points. A step
 * passes through onStep to the base renderer, and the points are recalculated afterwards;
 * updateDataSets does the sampling, writing into the active data set collection. A statistic's
 * place in the list alone decides which data set and series it feeds, so the order and the gaps of
 * that list matter.
 */
#include "jovTools/ui/graph/jovStatScatterGraphRenderer.h"

#include "jovTools/base/jovContentProblem.h"
#include "jovTools/packets/jovDataPacket.h"
#include "jovTools/stat/jovFloatData.h"
#include "jovTools/stat/jovFloatDataSet.h"
#include "jovTools/stat/jovFloatDataSetGroup.h"
#include "jovTools/stat/StatTypeException.h"
#include "jovTools/stat/jovStat.h"
#include "jovTools/stat/jovStatLoader.h"
#include "jovTools/xml/jovXMLElement.h"

namespace jovTools {

namespace {

bool isCurrentTime(jovStat *stat)
{
    // The id is asked for inside the try because a statistic may throw here, and one that does
    // must still be sampled as an ordinary value.
    try {
        return stat->getStatIDString() == "CURRENT_TIME";
    } catch (const StatTypeException &) {
        // A statistic without an id of its own is no clock.
        return false;
    }
}

} // namespace

jovStatScatterGraphRenderer::jovStatScatterGraphRenderer(jovGraph *graph, jovXMLElement *element,
                                                         jovStatLoader *loader)
    : jovScatterGraphRenderer(graph, nullptr), mLoader(loader)
{
    // The base constructor is given a null element, so the XML is read here, once mLoader is set.
    // The qualified name makes plain that an override in a further subclass isn't reached from a
    // constructor.
    jovStatScatterGraphRenderer::configureWithXML(element);
}

jovStatScatterGraphRenderer::~jovStatScatterGraphRenderer()
{
    // Null places are harmless here, since deleting a null pointer does nothing.
    for (jovStat *stat : mStatistics)
        delete stat;
    mStatistics.clear();
}

void jovStatScatterGraphRenderer::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    jovScatterGraphRenderer::configureWithXML(element);
    // Without a loader the base settings still apply, but the list gains nothing and
    // updateDataSets returns early while it is empty.
    if (!mLoader)
        return;
    std::vector<jovXMLElement *> statElements = element->getChildren(jovString("Stat"));
    if (statElements.empty())
        statElements = element->getChildren(jovString("SimStat"));
    for (jovXMLElement *statElement : statElements) {
        // An unknown statistic leaves its place empty, and is named.
        std::vector<jovString> messages;
        // A null result is pushed too, because dropping it would shift each later statistic to
        // another series.
        mStatistics.push_back(mLoader->loadStatistic(statElement, &messages));
        reportContentProblems(contentPlace("Graph", getGraph() ? getGraph()->getViewId() : jovString()), messages);
    }
}

void jovStatScatterGraphRenderer::onStep(int step)
{
    jovScatterGraphRenderer::onStep(step);
    recalculatePlotValues();
}

void jovStatScatterGraphRenderer::updateDataSets(int step)
{
    if (step < 0 || mStatistics.empty())
        return;
    jovFloatDataSetGroup *collection = getActiveDataSetCollection();
    if (!collection)
        return;
    // This compares with the last step recorded so far, so it must be read before that record
    // moves on to the current step.
    const bool repeated = step == getLastStep();
    for (size_t j = 0; j < mStatistics.size(); ++j) {
        jovStat *stat = mStatistics[j];
        if (!stat)
            continue;
        const jovString type = stat->getReturnType();
        const bool keyed = type == "SRT_KEYED_FLOAT_VECTORS";
        if (!keyed && type != "SRT_INT" && type != "SRT_FLOAT")
            continue;
        jovDataPacket packet;
        stat->getCurrentDataValues(packet);

        // Places pair up by integer division: place 3 gives data set 1 and, below, series 3 - 2 *
        // 1 = 1, its y values.
        const size_t index = j / 2;
        while (collection->size() <= index)
            collection->push_back(new jovFloatDataSet());
        jovFloatDataSet *set = (*collection)[index];
        if (keyed) {
            // Series 1 is requested with true first because both series are then fetched with
            // false and dereferenced without a null check.
            set->getFloatVector(1, true);
            set->getFloatVector(0, false)->setData(packet.getFloatVector("x", true),
                                                   packet.getFloatVector("x_error", true));
            set->getFloatVector(1, false)->setData(packet.getFloatVector("y", true),
                                                   packet.getFloatVector("y_error", true));
            continue;
        }
        float value = 0.0f;
        if (type == "SRT_INT") {
            int number = packet.getIntData(jovDataPacket::kDefaultKey);
            // The clock statistic plots the graph's step instead of its own reading, so x matches
            // the step being drawn.
            if (isCurrentTime(stat))
                number = step;
            value = float(number);
        } else {
            value = packet.getFloatData(jovDataPacket::kDefaultKey);
        }
        jovFloatData *series = set->getFloatVector(int(j - 2 * index), true);
        if (repeated)
            series->replaceLastDataValue(value, 0.0f);
        else
            series->addDataValue(value, 0.0f);
    }
}

} // namespace jovTools
