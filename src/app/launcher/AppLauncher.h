#pragma once
// The program's entry: the first command-line argument names a batch tool for
// content authors, which runs without a window and ends; anything else (or no
// argument) starts the window program. Options are an option name beginning
// with "-" followed by its value, or single flags.
//
// Exit codes: 0 when the tool (or the window program) succeeded, non-zero on
// any failure. A tool's message (its usage text or its report) is printed on
// standard output with a line end.

#include "jovTools/text/jovString.h"

namespace jovTools {
class jovOutputStream;
}

namespace vornik {

class AppLauncher
{
public:
    AppLauncher() = delete;

    static int launchApp(int &argc, char **argv);

    // The argument after the first argument equal to `name` (the program path
    // included in the search); false, with `value` untouched, when there is
    // none or the name is the last argument.
    static bool getArg(const jovTools::jovString &name, jovTools::jovString &value, int &argc, char **argv);
    // True when any argument equals `name`.
    static bool hasArg(const jovTools::jovString &name, int &argc, char **argv);

    // The window program with the application object; the default entry of
    // launcherServices().windowProgram.
    static int runWindowProgram(int &argc, char **argv);

    // The mode and message of the current (or last) launch.
    static const jovTools::jovString &getMode() { return sMode; }
    static const jovTools::jovString &getMessage() { return sMessage; }

private:
    // Each tool answers its exit code and may leave a message.
    static int splitter(int &argc, char **argv);
    static int navInjector(int &argc, char **argv);
    static int htmlLinkStripper(int &argc, char **argv);
    static int restLogs(int &argc, char **argv);
    static int xsltTransformer(int &argc, char **argv);
    static int copyDir(int &argc, char **argv);
    static int prepareContent(int &argc, char **argv);
    static int performActions(int &argc, char **argv);
    static int decompressInstrumentationFiles(int &argc, char **argv);
    static int printableInstrux(int &argc, char **argv);
    static int compressFile(int &argc, char **argv);

    static jovTools::jovString sMode;
    static jovTools::jovString sMessage;
    static jovTools::jovOutputStream *sConsole;
};

} // namespace vornik
