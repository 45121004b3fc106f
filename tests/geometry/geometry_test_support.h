/*
 * Builds XML elements, compares rectangles and makes positions and rectangles readable in failure
 * messages for the geometry tests. The functions are inline because several test sources may
 * include them in one program.
 */
#pragma once
// Helpers for the geometry tests.
#include "JovStringPrinting.h"
#include "jovTools/spatial/jovPosition.h"
#include "jovTools/spatial/jovRect.h"
#include "jovTools/text/jovString.h"
#include "jovTools/xml/jovXMLElement.h"

#include <gtest/gtest.h>

#include <vector>
#include <memory>
#include <ostream>
#include <utility>

namespace jovTools {
// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of the type it prints.
inline void PrintTo(const jovPosition &p, std::ostream *os)
{
    *os << "(" << p.x << ", " << p.y << ")";
}
inline void PrintTo(const jovRect &r, std::ostream *os)
{
    *os << "[" << r.minPoint.x << ".." << r.maxPoint.x << " x " << r.minPoint.y << ".." << r.maxPoint.y << "]";
}
} // namespace jovTools

namespace geometrytest {

using jovTools::jovXMLElement;

// An element with one text child per pair, in order.
using ChildList = std::vector<std::pair<const char *, const char *>>;

// Children are added in list order, and the caller owns the returned parent.
inline std::unique_ptr<jovXMLElement> element(const char *name, const ChildList &children)
{
    auto parent = std::make_unique<jovXMLElement>(jovTools::jovString(name));
    for (const auto &child : children)
        parent->addElement(new jovXMLElement(jovTools::jovString(child.first), jovTools::jovString(child.second)));
    return parent;
}

// The bounds go in by axis, both x values before both y values, not corner by corner.
inline void expectRect(const jovTools::jovRect &r, float minX, float maxX, float minY, float maxY)
{
    EXPECT_FLOAT_EQ(r.minPoint.x, minX);
    EXPECT_FLOAT_EQ(r.maxPoint.x, maxX);
    EXPECT_FLOAT_EQ(r.minPoint.y, minY);
    EXPECT_FLOAT_EQ(r.maxPoint.y, maxY);
}

} // namespace geometrytest
