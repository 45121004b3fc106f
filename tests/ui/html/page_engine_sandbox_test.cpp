// Run as root, the program starts the page engine without its sandbox, which
// cannot start for root, unless the variable that says so is already given.
#include "ui/html/HtmlPanes.h"

#include <QtGlobal>

#include <gtest/gtest.h>

#include <string>

namespace page_engine_sandbox_test {

TEST(PageEngineSandbox, RootWithoutTheVariableStartsThePageEngineWithoutItsSandbox)
{
    const char *const name = "QTWEBENGINE_DISABLE_SANDBOX";
    const bool wasSet = qEnvironmentVariableIsSet(name);
    const QByteArray saved = qgetenv(name);
    const std::string line =
        "Running as root: the page engine starts without its sandbox (QTWEBENGINE_DISABLE_SANDBOX=1).\n";
    struct Case
    {
        const char *what;
        bool root;
        const char *before; // null: not set
        const char *after;  // null: not set
    };
    const Case cases[] = {
        {"root, not set", true, nullptr, "1"},
        {"root, set empty", true, "", "1"},
        {"root, set by the user", true, "1", "1"},
        {"root, the user's own value", true, "0", "0"},
        {"another user", false, nullptr, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.before)
            qputenv(name, c.before);
        else
            qunsetenv(name);
        testing::internal::CaptureStderr();
        const bool set = vornik::allowPageEngineWithoutSandbox(c.root);
        const std::string err = testing::internal::GetCapturedStderr();
        const bool expectSet = c.root && !(c.before && *c.before);
        EXPECT_EQ(set, expectSet);
        EXPECT_EQ(err, expectSet ? line : std::string());
        EXPECT_EQ(qEnvironmentVariableIsSet(name), c.after != nullptr);
        if (c.after) {
            EXPECT_EQ(qgetenv(name), QByteArray(c.after));
        }
    }
    if (wasSet)
        qputenv(name, saved);
    else
        qunsetenv(name);
}

} // namespace page_engine_sandbox_test
