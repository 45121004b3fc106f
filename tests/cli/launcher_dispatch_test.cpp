// Mode selection, usage texts and exit codes of the command line.

#include "CliTestSupport.h"

#include "jovTools/base/jovGlobals.h"

using clitest::launch;

namespace {

// Runs command lines through clitest::launch and compares the printed text and the exit code with
// what is expected. Tool names without their required options must print an exact usage text and
// give 1, while no argument, or a first word that is no tool name, must reach the windowProgram
// hook of launcherServices(). The usage test walks a table whose rows share the usage strings
// built above it. The window test replaces the hook with a lambda that records how it was called,
// and works on process-wide state, so it resets jovGlobals::gHasGui and its counter before each
// launch.
struct UsageCase
{
    std::vector<std::string> args;
    std::string usage;
};

TEST(LauncherDispatch, EveryToolPrintsItsUsageAndFailsWhenRequiredOptionsAreMissing)
{
    // These texts are compared whole, so spacing, option order and the closing newline count too.
    // A change of wording in a tool has to be made here as well.
    const std::string splitter =
        "Usage: path_to_Quenlark splitter -module <module_path> -basename <input_base> -outdir <output_dir> "
        "[-scenebased] [-folvers <folivant_version>]\n";
    const std::string nav = "Usage: path_to_Quenlark nav_injector -module <module_path>\n";
    const std::string strip = "Usage: path_to_Quenlark html_link_stripper -module <module_path>\n";
    const std::string rest =
        "Usage: path_to_Quenlark rest_log -logpath <path_to_logs_dir> -mode <decrypt|collect> [-days d] "
        "[-sessions s]\n";
    const std::string xslt = "Usage: path_to_Quenlark xslt_transformer -input <input_file_path> -xsl <xsl_path> "
                             "-o <output_path> [-saxon <path_to_saxon_jar>]\n";
    const std::string copy =
        "Usage: path_to_Quenlark copy_dir -src <src_dir> -dest <dest_dir> -include <include_list> "
        "-exlude exclude_list [-overwritedirs] [-overwritefiles] [-recurse]\n";
    const std::string prepare = "Usage: path_to_Quenlark prepare_content -module <module_name> "
                                "-xslt <path_to_xslt_dir> [-altcommon <path_to_alt_common>] [-useccombo]\n";
    const std::string perform = "Usage: path_to_Quenlark perform_actions -actions <action1;action2;...> "
                                "[-combos <combopath1;combopath2;...>] [-actiondelimiter <delim>]\n";
    const std::string decompress =
        "Usage: path_to_Quenlark decompress_instrumentation_files -input <input_path> [-o <output_folder>]\n";
    const std::string printable =
        "Usage: path_to_Quenlark printable_instrux -module <path_to_module> -xslt <path_to_xslt_dir>\n";
    // One text serves both compress_file and uncompress_file, and it ends with two newlines where
    // the others end with one.
    const std::string compress =
        "Usage: path_to_Quenlark <compress_file | uncompress_file> -input <input_file> -o <output_file> "
        "[-readcipher <incipher>] [-writecipher <outcipher>]\n\n";

    // The first string of a row is the tool name. Rows that give some of the options show that a
    // single missing one is enough for the usage text.
    const std::vector<UsageCase> cases = {
        {{"splitter"}, splitter},
        // the splitter never splits, whatever it is given
        {{"splitter", "-module", "m", "-basename", "b", "-outdir", "o", "-scenebased", "-vers", "2"}, splitter},
        {{"nav_injector"}, nav},
        {{"html_link_stripper", "-other", "x"}, strip},
        {{"rest_logs"}, rest},
        {{"rest_logs", "-logspath", "/tmp/logs"}, rest},
        {{"rest_logs", "-mode", "collect"}, rest},
        // the name the usage text gives the tool
        {{"rest_log"}, rest},
        {{"xslt_transformer", "-input", "a.xml", "-xsl", "b.xsl"}, xslt},
        {{"copy_dir", "-src", "a"}, copy},
        {{"prepare_chapter", "-module", "m"}, prepare},
        {{"prepare_content", "-xslt", "x"}, prepare},
        {{"perform_actions", "-combos", "c.xml"}, perform},
        {{"decompress_instrumentation_files", "-o", "out"}, decompress},
        {{"printable_instrux", "-module", "m"}, printable},
        {{"compress_file", "-input", "a.txt"}, compress},
        {{"uncompress_file", "-o", "b.txt"}, compress},
        // an option given last has no value and counts as absent
        {{"nav_injector", "-module"}, nav},
        {{"compress_file", "-input", "a.txt", "-o"}, compress},
    };
    for (const UsageCase &c : cases) {
        // Several rows share a tool, so the trace adds the argument count: {"nav_injector",
        // "-module"} reads "nav_injector with 1 more arguments". A row needs at least the tool
        // name, or front() has nothing to return.
        SCOPED_TRACE(c.args.front() + " with " + std::to_string(c.args.size() - 1) + " more arguments");
        const clitest::Launch result = launch(c.args);
        EXPECT_EQ(result.out, c.usage);
        EXPECT_EQ(result.code, 1);
    }
}

TEST(LauncherDispatch, NoArgumentOrAnUnknownModeStartsTheWindowProgram)
{
    clitest::ServicesGuard guard;
    int calls = 0;
    bool hadGui = false;
    int seenArgc = 0;
    // The lambda refers to the locals above, so it may be called only while this test runs. It
    // reads gHasGui during the call, because a look after launch returns could not tell whether
    // the flag was set in time.
    vornik::launcherServices().windowProgram = [&](int &argc, char **) {
        ++calls;
        hadGui = jovGlobals::gHasGui;
        seenArgc = argc;
        return 7;
    };

    // The match with a tool name is exact and case-sensitive: "Splitter" differs by one capital,
    // "compress" stops short of compress_file and "compress_file_x" runs past it.
    const std::vector<std::vector<std::string>> windowLines = {
        {}, {"gui"}, {"-module", "x"}, {"Splitter"}, {"compress"}, {"compress_file_x"}, {"lab.xml"}};
    for (const auto &args : windowLines) {
        SCOPED_TRACE(args.empty() ? std::string("(none)") : args.front());
        // A flag left true by the launch before would hide a launch that does not set it.
        jovGlobals::gHasGui = false;
        calls = 0;
        const clitest::Launch result = launch(args);
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(hadGui) << "the window flag must be set before the application object is built";
        // argc counts the program name as well: no argument gives 1, {"-module", "x"} gives 3.
        EXPECT_EQ(seenArgc, static_cast<int>(args.size()) + 1);
        EXPECT_EQ(result.code, 7) << "the window program's own exit code";
        EXPECT_EQ(std::string(vornik::AppLauncher::getMode().toCString()),
                  args.empty() ? std::string("gui") : args.front());
    }

    // a tool name never reaches the window program, nor sets the window flag
    jovGlobals::gHasGui = false;
    // The loop leaves the counter at 1, and the hook is still in place to count a wrong call.
    calls = 0;
    launch({"splitter"});
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(jovGlobals::gHasGui);
}

} // namespace
