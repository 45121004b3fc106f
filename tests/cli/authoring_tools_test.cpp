// The tools that hand their work to the authoring tools and the course
// performer: what they pass on, what they print and how they end.

#include "CliTestSupport.h"

#include "action/Action.h"
#include "action/FolivantActionPerformer.h"

#include <functional>

using clitest::launch;
using jovTools::jovString;
using vornik::launcherServices;
using vornik::ToolReport;

namespace {

// Copies the characters into a std::string that owns them, so the result outlives the jovString
// and gtest can compare and print it as plain text.
std::string s(const jovString &text)
{
    return std::string(text.toCString());
}

TEST(AuthoringTools, NavInjectorPrintsItsReportAndEndsByItsOutcome)
{
    // Declared before the locals that the service lambda captures by reference. Its destructor
    // puts the old entries back, so a later test cannot call a lambda whose captures are gone.
    clitest::ServicesGuard guard;
    jovString seenModule;
    // Captured by reference: each assignment below changes what the one installed entry returns on
    // the next launch.
    ToolReport answer;
    launcherServices().injectNavigation = [&](const jovString &module) {
        seenModule = module;
        return answer;
    };

    answer = ToolReport{true, "Injected navigation into 4 pages"};
    clitest::Launch result = launch({"nav_injector", "-module", "/labs/Genetics"});
    EXPECT_EQ(s(seenModule), "/labs/Genetics");
    EXPECT_EQ(result.out, "Injected navigation into 4 pages\n");
    EXPECT_EQ(result.code, 0) << "a report after success is no failure";

    // A failed outcome prints its report on standard output just as a good one does; only the flag
    // turns the exit code to 1.
    answer = ToolReport{false, "Unable to read scene_list.xml"};
    result = launch({"nav_injector", "-module", "/labs/Genetics"});
    EXPECT_EQ(result.out, "Unable to read scene_list.xml\n");
    EXPECT_EQ(result.code, 1);

    // An empty report prints nothing at all, not even the newline that follows the other reports.
    answer = ToolReport{true, ""};
    result = launch({"nav_injector", "-module", "m"});
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.code, 0);
}

TEST(AuthoringTools, ToolsWithoutTheirServiceSayNotAvailableAndFail)
{
    clitest::ServicesGuard guard;
    // An entry set to nullptr stands for a build without that service. Each tool must notice this
    // before calling it.
    launcherServices().injectNavigation = nullptr;
    launcherServices().stripHtmlLinks = nullptr;
    launcherServices().processContent = nullptr;
    launcherServices().makePrintableInstrux = nullptr;
    launcherServices().performCourseAction = nullptr;
    launcherServices().transformXslt = nullptr;
    launcherServices().copyDirectory = nullptr;

    // Each line gives its tool the options it needs, so the absent service is what ends the run
    // and not a usage error.
    const std::vector<std::vector<std::string>> lines = {
        {"nav_injector", "-module", "m"},
        {"html_link_stripper", "-module", "m"},
        {"prepare_content", "-module", "m", "-xslt", "x"},
        {"printable_instrux", "-module", "m", "-xslt", "x"},
        {"rest_logs", "-logspath", "/logs", "-mode", "collect"},
        {"xslt_transformer", "-input", "a", "-xsl", "b", "-o", "c"},
        {"copy_dir", "-src", "a", "-dest", "b"},
    };
    for (const auto &line : lines) {
        SCOPED_TRACE(line.front());
        const clitest::Launch result = launch(line);
        EXPECT_EQ(result.code, 1);
        // Only the shared part of the message is searched, because a tool may put its own words in
        // front, as in "The log tool is not available in this build".
        EXPECT_NE(result.out.find("is not available in this build"), std::string::npos) << result.out;
        // The rest_logs line uses the mode "collect", which prints this text when it succeeds; the
        // check runs on all lines for simplicity.
        EXPECT_EQ(result.out.find("Logs collected to"), std::string::npos) << "no success report after a failure";
    }
}

TEST(AuthoringTools, ChapterToolsGetTheirOptionsAndFailWithTheUsage)
{
    clitest::ServicesGuard guard;
    // Both chapter services append here, so the index follows the order of the launches below: 0
    // is prepare_chapter, 1 is prepare_content, 2 is printable_instrux.
    std::vector<vornik::ChapterJob> jobs;
    // Read by all three lambdas at call time, so setting it to false further down makes every one
    // of these services fail.
    bool outcome = true;
    launcherServices().processContent = [&](const vornik::ChapterJob &job) {
        jobs.push_back(job);
        return outcome;
    };
    launcherServices().makePrintableInstrux = [&](const vornik::ChapterJob &job) {
        jobs.push_back(job);
        return outcome;
    };
    std::vector<std::string> stripped;
    launcherServices().stripHtmlLinks = [&](const jovString &module, jovTools::jovOutputStream *stream) {
        // A missing stream counts as failure, so the exit code 0 expected below also proves that
        // the tool passes one.
        stripped.push_back(s(module));
        return outcome && stream != nullptr;
    };

    // prepare_chapter and prepare_content both end in processContent, which is why their jobs land
    // side by side.
    EXPECT_EQ(launch({"prepare_chapter", "-module", "/labs/Cells", "-xslt", "/x", "-altcommon", "/alt"}).code, 0);
    // "-mod" wins over "-module"
    EXPECT_EQ(launch({"prepare_content", "-module", "/labs/B", "-mod", "/labs/A", "-xslt", "/x"}).code, 0);
    EXPECT_EQ(launch({"printable_instrux", "-module", "/labs/P", "-xslt", "/px"}).code, 0);
    EXPECT_EQ(launch({"html_link_stripper", "-module", "/labs/S"}).code, 0);
    // Stops the test here if a launch did not reach its service, since the indexes below would
    // then read past the end of the vector.
    ASSERT_EQ(jobs.size(), 3u);
    // The log path is the module path plus "/DazLog.txt". For printable_instrux it stays empty, as
    // jobs[2] shows.
    EXPECT_EQ(s(jobs[0].logPath), "/labs/Cells/DazLog.txt");
    EXPECT_EQ(s(jobs[0].module), "/labs/Cells");
    EXPECT_EQ(s(jobs[0].xsltDir), "/x");
    EXPECT_EQ(s(jobs[0].altCommon), "/alt");
    EXPECT_EQ(s(jobs[1].module), "/labs/A");
    // The log follows the option that won: it lies under /labs/A, not under the /labs/B given with
    // "-module".
    EXPECT_EQ(s(jobs[1].logPath), "/labs/A/DazLog.txt");
    EXPECT_EQ(s(jobs[2].logPath), "");
    EXPECT_EQ(s(jobs[2].module), "/labs/P");
    EXPECT_EQ(s(jobs[2].xsltDir), "/px");
    EXPECT_EQ(s(jobs[2].altCommon), "");
    EXPECT_EQ(stripped, std::vector<std::string>{"/labs/S"});

    // From here the services are still called but report failure, and each tool must answer with
    // its own usage line and exit code 1.
    outcome = false;
    const clitest::Launch prepare = launch({"prepare_content", "-module", "m", "-xslt", "x"});
    EXPECT_EQ(prepare.code, 1);
    EXPECT_EQ(prepare.out, "Usage: path_to_Quenlark prepare_content -module <module_name> -xslt <path_to_xslt_dir> "
                           "[-altcommon <path_to_alt_common>] [-useccombo]\n");
    const clitest::Launch printable = launch({"printable_instrux", "-module", "m", "-xslt", "x"});
    EXPECT_EQ(printable.code, 1);
    EXPECT_EQ(printable.out,
              "Usage: path_to_Quenlark printable_instrux -module <path_to_module> -xslt <path_to_xslt_dir>\n");
    const clitest::Launch strip = launch({"html_link_stripper", "-module", "m"});
    EXPECT_EQ(strip.code, 1);
    EXPECT_EQ(strip.out, "Usage: path_to_Quenlark html_link_stripper -module <module_path>\n");
}

struct RestCase
{
    std::vector<std::string> args;
    int performerAnswer;
    int code;
    std::string out;
    std::map<std::string, std::string> arguments; // what the action carries
};

TEST(AuthoringTools, RestLogsHandsOneActionToTheCoursePerformerAndEndsByItsAnswer)
{
    clitest::ServicesGuard guard;
    std::map<std::string, std::string> seen;
    int answer = 0;
    // Copies the arguments out as strings during the call, so nothing here depends on how long the
    // action lives afterwards.
    launcherServices().performCourseAction = [&](vornik::Action *action) {
        seen.clear();
        for (const jovString &key : action->getArguments())
            seen[s(key)] = s(action->getArgumentValue(key, false));
        // Zero means success to the launcher; the row that answers 1 expects the error text in
        // place of the "Logs collected to" line.
        return answer;
    };

    // The mode decides what is passed on. "collect" carries days and sessions, "DeCrypt" arrives
    // in lower case and without its days, and an unknown mode is left out of the action, prints
    // nothing and still ends with 0. The printed path is the log path plus "/_REST_LOG" or
    // "/_REST_LOG.xml".
    const std::vector<RestCase> cases = {
        {{"-logspath", "/data/logs", "-mode", "collect", "-days", "7", "-sessions", "3"},
         0,
         0,
         "Logs collected to: /data/logs/_REST_LOG\n",
         {{"action", "restlogs"},
          {"openFolder", "true"},
          {"logspath", "/data/logs"},
          {"mode", "collect"},
          {"days", "7"},
          {"sessions", "3"}}},
        {{"-logspath", "/data/logs", "-mode", "DeCrypt", "-days", "7"},
         0,
         0,
         "Decrypted log written to: /data/logs/_REST_LOG.xml\n",
         {{"action", "restlogs"}, {"openFolder", "true"}, {"logspath", "/data/logs"}, {"mode", "decrypt"}}},
        {{"-logspath", "/data/logs", "-mode", "other"},
         0,
         0,
         "",
         {{"action", "restlogs"}, {"openFolder", "true"}, {"logspath", "/data/logs"}}},
        {{"-logspath", "/data/logs", "-mode", "collect"},
         1,
         1,
         "\tError: Unable to process the logs in /data/logs\n",
         {{"action", "restlogs"}, {"openFolder", "true"}, {"logspath", "/data/logs"}, {"mode", "collect"}}},
        // a path or count cannot add arguments of its own to the action
        {{"-logspath", "/d/a*mode=decrypt*openFolder=false", "-mode", "collect", "-days", "1&x=2?"},
         0,
         0,
         "Logs collected to: /d/a*mode=decrypt*openFolder=false/_REST_LOG\n",
         {{"action", "restlogs"},
          {"openFolder", "true"},
          {"logspath", "/d/a*mode=decrypt*openFolder=false"},
          {"mode", "collect"},
          {"days", "1&x=2?"}}},
    };
    for (const RestCase &c : cases) {
        // Indexes 1 and 3 are the path and the mode, so a new row must keep the order -logspath,
        // path, -mode, mode.
        SCOPED_TRACE(c.args[1] + " " + c.args[3]);
        answer = c.performerAnswer;
        std::vector<std::string> args = {"rest_logs"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const clitest::Launch result = launch(args);
        EXPECT_EQ(result.code, c.code);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(seen, c.arguments);
    }
}

// Takes no guard because it replaces no entry. It needs the entry the launcher starts with, and so
// relies on the other tests having put theirs back.
TEST(AuthoringTools, RestLogsWithoutARegisteredHandlerIsNotAvailable)
{
    // the built-in entry: a course performer made for the call
    if (vornik::FolivantActionPerformer().hasHandler("restlogs"))
        GTEST_SKIP() << "the log tool is part of this build";
    const clitest::Launch result = launch({"rest_logs", "-logspath", "/logs", "-mode", "decrypt"});
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(result.out, "\tError: The log tool is not available in this build\n");
}

TEST(AuthoringTools, OptionsSpelledAsInTheUsageTextsAreReadToo)
{
    clitest::ServicesGuard guard;
    // This and the two records below outlive every launch of the test; the rows read them through
    // their "seen" functions.
    std::string logsPath;
    launcherServices().performCourseAction = [&](vornik::Action *action) {
        logsPath = s(action->getArgumentValue("logspath", false));
        return 0;
    };
    std::string excludes;
    // Reports success without copying, so the rows can name folders that do not exist.
    launcherServices().copyDirectory = [&](const vornik::FolderCopyRequest &request, jovTools::jovOutputStream *) {
        excludes = s(request.excludes);
        return true;
    };
    std::vector<std::string> combos;
    launcherServices().loadComboFile = [&](const jovString &path) {
        combos.push_back(s(path));
        return true;
    };
    // Keeps prepare_content from doing real work; these rows look only at the combo path.
    launcherServices().processContent = [](const vornik::ChapterJob &) { return true; };

    struct Case
    {
        std::vector<std::string> args;
        // A function and not a string, because the value exists only after the row's launch has
        // run.
        std::function<std::string()> seen;
        std::string expected;
    };
    // Each spelling comes with a value of its own, such as "x*" and "y*", so a value left by the
    // previous row cannot pass for the new one. The combo file is sought in "common" beside the
    // module: /m/Cells gives /m/common/DazCombo.xml.
    const std::vector<Case> cases = {
        {{"rest_logs", "-logspath", "/a", "-mode", "collect"}, [&] { return logsPath; }, "/a"},
        {{"rest_logs", "-logpath", "/b", "-mode", "collect"}, [&] { return logsPath; }, "/b"},
        // the usage line as it reads, tool name included
        {{"rest_log", "-logpath", "/c", "-mode", "collect"}, [&] { return logsPath; }, "/c"},
        {{"copy_dir", "-src", "s", "-dest", "d", "-exclude", "x*"}, [&] { return excludes; }, "x*"},
        {{"copy_dir", "-src", "s", "-dest", "d", "-exlude", "y*"}, [&] { return excludes; }, "y*"},
        {{"prepare_content", "-module", "/m/Cells", "-xslt", "x", "-usecombo", "true"},
         [&] { return combos.empty() ? std::string() : combos.back(); }, "/m/common/DazCombo.xml"},
        {{"prepare_content", "-module", "/n/Cells", "-xslt", "x", "-useccombo", "true"},
         [&] { return combos.empty() ? std::string() : combos.back(); }, "/n/common/DazCombo.xml"},
    };
    for (const Case &c : cases) {
        // The last but one argument is the last option's name, which tells apart rows such as
        // "-exclude" and "-exlude".
        SCOPED_TRACE(c.args[0] + " " + c.args[c.args.size() - 2]);
        // The exit code is left unchecked on purpose: only the value that reached the service
        // matters here.
        launch(c.args);
        EXPECT_EQ(c.seen(), c.expected);
    }
}

} // namespace
