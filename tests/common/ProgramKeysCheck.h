#pragma once
// Fails a test program whose run made the program read or set a key that its
// table of keys does not declare (jovTools::programkeys records every such name).
// One test file of each program registers the check:
//     const bool kProgramKeysChecked = testsupport::checkProgramKeysAtEnd();
#include "jovTools/values/jovProgramKeys.h"

#include <gtest/gtest.h>

#include <string>

namespace testsupport {

class UndeclaredProgramKeys : public ::testing::Environment
{
public:
    void TearDown() override
    {
        std::string names;
        for (const jovTools::jovString &name : jovTools::programkeys::undeclaredReads())
            names += std::string(names.empty() ? "" : ", ") + name.toCString();
        EXPECT_TRUE(names.empty()) << "The program used keys its table does not declare: " << names;
    }
};

inline bool checkProgramKeysAtEnd()
{
    ::testing::AddGlobalTestEnvironment(new UndeclaredProgramKeys);
    return true;
}

} // namespace testsupport
