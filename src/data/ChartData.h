#pragma once
// Data-set text: a list of data sets separated by ";", each an optional run
// of "(key=value)" property groups followed by comma-separated values. Charts
// and tables take their data in this form and hand it back in it, or as
// comma-separated values.

#include "jovTools/text/jovString.h"

#include <map>
#include <vector>

namespace vornik {

class ChartData
{
public:
    using Properties = std::map<jovTools::jovString, jovTools::jovString>;

    explicit ChartData(bool escapeValues = false) : mEscapeValues(escapeValues) {}
    ChartData(const jovTools::jovString &text, bool escapeValues);

    // Clears the data sets and reads every ";"-separated piece of the text.
    void setData(const jovTools::jovString &text);
    // Reads one data-set text as set number `index`, appending to the sets
    // already held (a paired text appends its k-th value to set k).
    void setDataSet(int index, const jovTools::jovString &text);

    int getDataSetCount() const { return int(mDataSets.size()); }
    int getDataSetValuesCount(int set) const;
    jovTools::jovString getDataSetValue(int set, int index) const;
    const std::vector<jovTools::jovString> &getDataSetValues(int set) const { return mDataSets.at(size_t(set)); }
    // The set's value for the key, else the first set's, else "".
    jovTools::jovString getDataProperty(const jovTools::jovString &key, int set) const;
    // The set's properties as "(key=value)" groups in key order, without
    // "format" and the comma-separated excluded keys (any letter case).
    jovTools::jovString getDataProperties(int set, const jovTools::jovString &excludedKeys = "") const;
    const Properties &getProperties(int set) const { return mDataProperties.at(size_t(set)); }

    // Copies of the chosen sets, in the order of the selections ("INDEX:n"
    // from 1, or a label), with escaping on.
    ChartData applySelections(const std::vector<jovTools::jovString> &selections) const;

    // The text form (with or without the property groups), or the
    // comma-separated form when the format is "csv".
    jovTools::jovString toString(bool withProperties = true, const jovTools::jovString &format = "") const;
    jovTools::jovString toCsvString() const;

    bool escapeValues() const { return mEscapeValues; }
    void setEscapeValues(bool escape) { mEscapeValues = escape; }

    static QByteArray escape(const QByteArray &value);
    static QByteArray unescape(const QByteArray &value);

private:
    void growTo(size_t count);

    bool mEscapeValues = false;
    std::vector<Properties> mDataProperties;
    std::vector<std::vector<jovTools::jovString>> mDataSets;
};

} // namespace vornik
