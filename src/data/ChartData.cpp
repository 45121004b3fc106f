/*
 * Turns data-set text into property maps and value lists, and writes them back as such text or as
 * CSV. setData cuts the text at each ";" and hands the pieces to setDataSet, which peels off the
 * property groups, grows both lists and stores the unescaped values. Entry i of mDataProperties
 * belongs to entry i of mDataSets, so the two must keep the same length. Set 0 has a special part:
 * its properties stand in for ones another set lacks, and its "paired" format changes how later
 * pieces are read.
 */
#include "data/ChartData.h"

#include <QList>

namespace vornik {

using jovTools::jovString;

namespace {

// True when the text holds "format" followed, before the next ")", by "="
// and a value reading "paired" in any letter case.
bool textSaysPaired(const QByteArray &text)
{
    // In "(format=Paired)1,2" the word is found at 1, the scan goes on from 7, the ")" is at 14,
    // and the "=Paired" between them gives true.
    int from = 0;
    for (;;) {
        const int at = text.indexOf("format", from);
        if (at < 0)
            return false;
        // Stepping past the word before testing it makes each pass search further on, so the loop
        // ends.
        from = at + 6;
        const int close = text.indexOf(')', from);
        const QByteArray rest = (close < 0 ? text.mid(from) : text.mid(from, close - from)).trimmed();
        if (rest.startsWith('=') && rest.mid(1).trimmed().toLower() == "paired")
            return true;
    }
}

} // namespace

ChartData::ChartData(const jovString &text, bool escapeValues) : mEscapeValues(escapeValues)
{
    setData(text);
}

QByteArray ChartData::escape(const QByteArray &value)
{
    if (value.indexOf(',') < 0 && value.indexOf(';') < 0 && value.indexOf('(') < 0 && value.indexOf(')') < 0)
        return value;
    // No replacement word contains a separator, so the order of the four calls does not matter:
    // "a,b" becomes "a_COMMA_b".
    QByteArray out(value);
    out.replace(",", "_COMMA_").replace(";", "_SEMI_").replace("(", "_PAROPEN_").replace(")", "_PARCLOSE_");
    return out;
}

QByteArray ChartData::unescape(const QByteArray &value)
{
    if (value.indexOf('_') < 0)
        return value;
    QByteArray out(value);
    out.replace("_COMMA_", ",").replace("_SEMI_", ";").replace("_PAROPEN_", "(").replace("_PARCLOSE_", ")");
    return out;
}

void ChartData::setData(const jovString &text)
{
    // Both lists are emptied together, which keeps their lengths equal and stops an old "paired"
    // format from governing the new text.
    mDataProperties.clear();
    mDataSets.clear();
    // Splitting an empty text still gives one empty piece, so the result is then one set holding
    // one empty value.
    const QList<QByteArray> pieces = text.toByteArray().trimmed().split(';');
    for (int i = 0; i < pieces.size(); ++i)
        setDataSet(i, jovString(pieces.at(i)));
}

void ChartData::growTo(size_t count)
{
    if (mDataSets.size() < count) {
        mDataSets.resize(count);
        mDataProperties.resize(count);
    }
}

void ChartData::setDataSet(int index, const jovString &setText)
{
    if (index < 0)
        return;
    const QByteArray whole = setText.toByteArray().trimmed();
    // Paired text runs across the sets: "(format=paired)1,2;3,4" gives set 0 the values 1,3 and
    // set 1 the values 2,4. The second piece needs no format of its own, as set 0 already holds
    // it.
    const bool paired = (!mDataProperties.empty() && mDataProperties.front().count("format")
                         && mDataProperties.front().at("format") == "paired")
        || textSaysPaired(whole);

    Properties properties;
    QByteArray rest = whole;
    while (rest.startsWith('(')) {
        const int close = rest.indexOf(')');
        // A group never closed swallows the rest and reads as nothing.
        const QByteArray group = close < 0 ? QByteArray() : rest.mid(1, close - 1);
        rest = close < 0 ? QByteArray() : rest.mid(close + 1).trimmed();
        // Only the first "=" divides the group, so "(a=b=c)" stores "b=c" under "a".
        const int eq = group.indexOf('=');
        if (eq < 0)
            properties[jovString()] = jovString();
        else
            properties[jovString(group.left(eq).trimmed())] = jovString(group.mid(eq + 1).trimmed());
    }

    const QList<QByteArray> values = rest.split(',');
    // The whole text has at least as many commas as the part after the groups, so there is a set
    // for each k written below.
    if (paired)
        growTo(size_t(whole.count(',') + 1));
    else
        growTo(size_t(index) + 1);
    // A paired piece can have an index beyond its number of values; its properties still need an
    // entry at that index.
    if (!properties.empty())
        growTo(size_t(index) + 1);
    for (const auto &property : properties)
        mDataProperties[size_t(index)][property.first] = property.second;
    if (paired) {
        // Values are unescaped only after the split, or a restored comma would count as a
        // separator.
        for (int k = 0; k < values.size(); ++k)
            mDataSets[size_t(k)].emplace_back(unescape(values.at(k).trimmed()));
    } else {
        // Taken after growTo, since a resize can move the sets and leave an earlier reference
        // dangling.
        auto &set = mDataSets[size_t(index)];
        set.reserve(set.size() + size_t(values.size()));
        for (const QByteArray &value : values)
            set.emplace_back(unescape(value.trimmed()));
    }
}

int ChartData::getDataSetValuesCount(int set) const
{
    if (set < 0 || set >= getDataSetCount())
        return -1;
    return int(mDataSets[size_t(set)].size());
}

jovString ChartData::getDataSetValue(int set, int index) const
{
    if (set < 0 || set >= getDataSetCount() || index < 0 || index >= int(mDataSets[size_t(set)].size()))
        return jovString();
    return mDataSets[size_t(set)][size_t(index)];
}

jovString ChartData::getDataProperty(const jovString &key, int set) const
{
    // A key the set holds ends the search even when its value is empty; only a missing key or a
    // set out of range falls back to set 0.
    if (set >= 0 && set < getDataSetCount()) {
        auto it = mDataProperties[size_t(set)].find(key);
        if (it != mDataProperties[size_t(set)].end())
            return it->second;
    }
    if (mDataProperties.empty())
        return jovString();
    auto it = mDataProperties.front().find(key);
    return it == mDataProperties.front().end() ? jovString() : it->second;
}

jovString ChartData::getDataProperties(int set, const jovString &excludedKeys) const
{
    if (mDataProperties.empty())
        return jovString();
    // An unknown set reads as set 0, but here a single missing key is not filled in from set 0 as
    // getDataProperty does.
    if (set < 0 || set >= getDataSetCount())
        set = 0;
    QList<QByteArray> excluded;
    if (!excludedKeys.IsEmpty())
        for (const QByteArray &word : excludedKeys.toByteArray().split(','))
            excluded.append(word.trimmed().toLower());
    excluded.append("format");
    QByteArray out;
    for (const auto &property : mDataProperties[size_t(set)]) {
        if (excluded.contains(property.first.toByteArray().toLower()))
            continue;
        out += '(' + property.first.toByteArray() + '=' + property.second.toByteArray() + ')';
    }
    return jovString(out);
}

ChartData ChartData::applySelections(const std::vector<jovString> &selections) const
{
    ChartData chosen(true);
    for (const jovString &selection : selections) {
        int set = -1;
        if (selection.toByteArray().startsWith("INDEX:")) {
            const int n = selection.AfterFirst(':').toInt();
            if (n >= 1 && n <= getDataSetCount())
                set = n - 1;
        } else {
            for (int i = 0; i < getDataSetCount(); ++i) {
                // A set without a label answers with set 0's, but set 0 is tested first, so that
                // borrowed label cannot select a later set.
                if (getDataProperty("label", i) == selection) {
                    set = i;
                    break;
                }
            }
        }
        if (set < 0)
            continue;
        // The first set chosen becomes set 0 of the copy, so its properties are now the fallback
        // for the others.
        chosen.mDataProperties.push_back(mDataProperties[size_t(set)]);
        chosen.mDataSets.push_back(mDataSets[size_t(set)]);
    }
    return chosen;
}

jovString ChartData::toString(bool withProperties, const jovString &format) const
{
    if (format.toByteArray().toLower() == "csv")
        return toCsvString();
    QByteArray out;
    for (size_t i = 0; i < mDataSets.size(); ++i) {
        if (i > 0)
            out += "; ";
        if (withProperties)
            for (const auto &property : mDataProperties[i])
                out += '(' + property.first.toByteArray() + '=' + property.second.toByteArray() + ") ";
        const auto &set = mDataSets[i];
        for (size_t j = 0; j < set.size(); ++j) {
            if (j > 0)
                out += ',';
            out += mEscapeValues ? escape(set[j].toByteArray()) : set[j].toByteArray();
        }
    }
    return jovString(out);
}

jovString ChartData::toCsvString() const
{
    QByteArray out;
    size_t rows = 0;
    for (int i = 0; i < getDataSetCount(); ++i) {
        if (i > 0)
            out += ',';
        out += getDataProperty("label", i).toByteArray();
        rows = std::max(rows, mDataSets[size_t(i)].size());
    }
    out += '\n';
    for (size_t row = 0; row < rows; ++row) {
        for (size_t i = 0; i < mDataSets.size(); ++i) {
            if (i > 0)
                out += ',';
            // A shorter set leaves its cell empty but keeps its comma, so columns stay aligned: A
            // with 1,2 and B with 3 give the rows "1,3" and "2,".
            if (row < mDataSets[i].size())
                out += mDataSets[i][row].toByteArray();
        }
        out += '\n';
    }
    return jovString(out);
}

} // namespace vornik
