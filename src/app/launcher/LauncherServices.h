#pragma once
// What the command-line tools call in the authoring tools, the combo actions,
// the course performer, the network utilities and the window program.
//
// Each entry is installed once, at start-up, by the code that provides it
// (before AppLauncher::launchApp runs). An empty entry stands for a service
// that is not in this build: the tool that needs it prints
// "\tError: <service> is not available in this build" and fails with a
// non-zero exit code. The folder copy, the XSLT transformation, the combo
// files, the course performer and the window program come with built-in
// entries.

#include "jovTools/text/jovString.h"

#include <functional>
#include <vector>

namespace jovTools {
class jovOutputStream;
}

namespace vornik {

class Action;

// What a folder copy is asked to do.
struct FolderCopyRequest
{
    jovTools::jovString source;
    jovTools::jovString destination;
    // Comma-separated wildcard patterns ("*", "?", "[...]"), blanks kept as
    // part of a pattern. A file is copied only when its name matches an
    // include pattern, letter case ignored (every file when the list is
    // empty); a file or folder whose whole path, as the copy builds it from
    // the source path, matches an exclude pattern is left out ("*.svn" for a
    // name anywhere in the tree).
    jovTools::jovString includes;
    jovTools::jovString excludes;
    bool overwriteDirs = false;  // each destination folder reached is emptied first
    bool overwriteFiles = false; // existing destination files are replaced
    bool recurse = false;        // sub-folders are copied too
    bool sourceOptional = false; // a missing source folder is a note, not an error
};

// One run of the chapter preparation pipelines.
struct ChapterJob
{
    jovTools::jovString logPath;   // progress goes here too when not empty
    jovTools::jovString module;    // the module folder
    jovTools::jovString xsltDir;   // the folder of the stylesheets
    jovTools::jovString altCommon; // an alternative common folder, or empty
};

// The outcome of a tool that reports in text.
struct ToolReport
{
    bool ok = false;
    jovTools::jovString text;
};

struct LauncherServices
{
    // The answer of performCourseAction for an action its performer has no
    // handler for.
    static constexpr int kNotAvailable = -1;

    // Performs an action of the course performer directly, without the action
    // manager: 0 when it was carried out, kNotAvailable when no handler is
    // there for it, any other value on failure. Built in: a course performer
    // made for the call.
    std::function<int(Action *action)> performCourseAction;
    // Injects the section navigation into a module's instruction pages.
    std::function<ToolReport(const jovTools::jovString &module)> injectNavigation;
    // Strips links from a module's pages, writing progress to the stream.
    std::function<bool(const jovTools::jovString &module, jovTools::jovOutputStream *stream)> stripHtmlLinks;
    // Transforms one XML file with a stylesheet into the output file. With a
    // processor jar the external processor runs; the options and the last
    // text are handed to it as they are. Built in: see LauncherFileTools.h.
    std::function<bool(jovTools::jovOutputStream *stream, const jovTools::jovString &input,
                       const jovTools::jovString &stylesheet, const jovTools::jovString &output,
                       const jovTools::jovString &processorJar, const std::vector<jovTools::jovString> &options,
                       const jovTools::jovString &lastText)>
        transformXslt;
    // Copies a folder. Built in: see LauncherFileTools.h.
    std::function<bool(const FolderCopyRequest &request, jovTools::jovOutputStream *stream)> copyDirectory;
    // The content preparation and the printable instructions of a module.
    std::function<bool(const ChapterJob &job)> processContent;
    std::function<bool(const ChapterJob &job)> makePrintableInstrux;
    // Loads the combo actions of an XML file; false when the file cannot be
    // read. Built in: the "ComboAction" children of the file's root.
    std::function<bool(const jovTools::jovString &path)> loadComboFile;
    // The development-mode network probe at the start of the window program;
    // its answer is not used. Empty: no probe.
    std::function<bool()> isNetworkAvailable;
    // The window program: builds the application object from the command
    // line, runs the event loop and answers the exit code. Built in: see
    // AppLauncher::runWindowProgram.
    std::function<int(int &argc, char **argv)> windowProgram;
};

// The process-wide entries; the built-in ones are in place from the start.
LauncherServices &launcherServices();

} // namespace vornik
