// Option lookup on the command line.

#include "app/launcher/AppLauncher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using jovTools::jovString;
using vornik::AppLauncher;

namespace {

struct ArgCase
{
    std::vector<std::string> argv;
    const char *name;
    bool found;
    const char *value; // the value afterwards ("keep" stays when not found)
};

TEST(LauncherArgs, GetArgTakesTheValueAfterTheFirstMatchingName)
{
    const std::vector<ArgCase> cases = {
        {{"vornik", "tool", "-input", "a.txt", "-o", "b.txt"}, "-input", true, "a.txt"},
        {{"vornik", "tool", "-input", "a.txt", "-o", "b.txt"}, "-o", true, "b.txt"},
        {{"vornik", "tool", "-x", "1", "-x", "2"}, "-x", true, "1"},
        // the name given last has no value: absent, value left as it was
        {{"vornik", "tool", "-input"}, "-input", false, "keep"},
        {{"vornik", "tool"}, "-input", false, "keep"},
        // names match byte for byte
        {{"vornik", "tool", "-Input", "a"}, "-input", false, "keep"},
        {{"vornik", "tool", "-input2", "a"}, "-input", false, "keep"},
        // the program path takes part in the search
        {{"-p", "tool"}, "-p", true, "tool"},
        // the value may itself look like an option, or be empty
        {{"vornik", "tool", "-input", "-o", "x"}, "-input", true, "-o"},
        {{"vornik", "tool", "-input", "", "x"}, "-input", true, ""},
    };
    for (const ArgCase &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " in a line of " + std::to_string(c.argv.size()));
        std::vector<std::string> storage = c.argv;
        std::vector<char *> argv;
        for (std::string &arg : storage)
            argv.push_back(&arg[0]);
        int argc = static_cast<int>(argv.size());
        jovString value("keep");
        EXPECT_EQ(AppLauncher::getArg(c.name, value, argc, argv.data()), c.found);
        EXPECT_EQ(std::string(value.toCString()), std::string(c.value));
    }
}

TEST(LauncherArgs, HasArgFindsAFlagAnywhereEvenLast)
{
    std::vector<std::string> storage = {"vornik", "copy_dir", "-recurse", "-src", "a", "-overwritefiles"};
    std::vector<char *> argv;
    for (std::string &arg : storage)
        argv.push_back(&arg[0]);
    int argc = static_cast<int>(argv.size());
    EXPECT_TRUE(AppLauncher::hasArg("-recurse", argc, argv.data()));
    EXPECT_TRUE(AppLauncher::hasArg("-overwritefiles", argc, argv.data()));
    EXPECT_TRUE(AppLauncher::hasArg("a", argc, argv.data()));
    EXPECT_FALSE(AppLauncher::hasArg("-overwritedirs", argc, argv.data()));
    EXPECT_FALSE(AppLauncher::hasArg("-rec", argc, argv.data()));
}

} // namespace
