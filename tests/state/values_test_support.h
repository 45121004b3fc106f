#pragma once
// Shared pieces of the value, packet, data-holder and settings tests.
#include "JovStringPrinting.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/values/jovProperty.h"
#include "jovTools/xml/jovXMLElement.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

namespace jovTools {
// Readable failure messages for texts.
} // namespace jovTools

namespace valuestest {

using jovTools::jovString;

// Parses an XML text into an element the test owns.
inline std::unique_ptr<jovTools::jovXMLElement> xml(const char *text)
{
    return std::unique_ptr<jovTools::jovXMLElement>(
        jovTools::jovXMLElement::createFromString(jovString(text), false, true));
}

// Every test starts and ends with an empty registry and the extension that
// holds before the properties file is loaded.
class RegistryTest : public ::testing::Test
{
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }

    static void reset()
    {
        jovTools::jovDataHolder::clearAllDataHolders();
        jovTools::jovDataHolder::sDataHolderFunctionEvaluator = nullptr;
        jovTools::jovProperty::sPropertyExtension = "UNSET";
    }
};

} // namespace valuestest
