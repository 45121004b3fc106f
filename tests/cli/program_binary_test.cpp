// The built program on a real command line.

#include "CliTestSupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

using clitest::readFile;
using clitest::writeFile;

namespace {

// The program sits in bin/ beside the folder of the test programs.
QString programPath()
{
    // The path starts from the folder of the running test program and not from the working folder,
    // so the tests can be started from anywhere.
    return QCoreApplication::applicationDirPath() + "/../bin/vornik";
}

// The code stays at -1 with empty output when the program did not end by itself, so a test that
// expects 0 or 1 fails in that case.
struct ProgramRun
{
    int code = -1;
    QByteArray out;
    QByteArray err;
};

// Starts the program, waits for it and returns its exit code with both output streams kept apart.
// An empty environment, which is the default, means that the program inherits the one of the
// tests. A caller that wants its own environment therefore has to leave at least one variable in
// it.
ProgramRun run(const QStringList &arguments, const QProcessEnvironment &environment = QProcessEnvironment())
{
    QProcess process;
    if (!environment.isEmpty())
        process.setProcessEnvironment(environment);
    process.start(programPath(), arguments);
    ProgramRun result;
    // A program that could not be started, that runs longer than 60 seconds or that is ended by a
    // signal takes this way out. One that is still running is killed when the QProcess is
    // destroyed.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return result;
    result.code = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

TEST(ProgramBinary, CompressesAndUncompressesFilesAndEndsWithTheRightCodes)
{
    // Without the built program there is nothing to check, so the test is skipped and not failed.
    if (!QFileInfo(programPath()).isExecutable())
        GTEST_SKIP() << "the program is not built beside the tests";
    QTemporaryDir dir;
    const QString plain = dir.path() + "/notes.xml";
    const QByteArray text("<Notes>\n\t<Note>first</Note>\n</Notes>\n");
    ASSERT_TRUE(writeFile(plain, text));

    // INPUT_FILE_BASE stands for the input path without its extension, folder included: with
    // notes.xml as input the result is notes.packed.xml in the same folder, which the read below
    // relies on.
    ProgramRun compressed = run({"compress_file", "-input", plain, "-o", "INPUT_FILE_BASE.packed.xml", "-writecipher", "pw"});
    EXPECT_EQ(compressed.code, 0) << compressed.out.constData();
    // The cipher given on the command line must not show up at the end of an output line.
    EXPECT_FALSE(compressed.out.contains("pw\n"));
    EXPECT_TRUE(readFile(dir.path() + "/notes.packed.xml").startsWith("<CompressedEncrypted>"));

    ProgramRun uncompressed = run({"uncompress_file", "-input", dir.path() + "/notes.packed.xml", "-o",
                            dir.path() + "/notes.back.xml", "-readcipher", "pw"});
    EXPECT_EQ(uncompressed.code, 0) << uncompressed.out.constData();
    // The round trip has to give back the same bytes, with the tabs and the final newline.
    EXPECT_EQ(readFile(dir.path() + "/notes.back.xml"), text);

    // Here -o is missing, so the usage text must come on standard output together with code 1.
    ProgramRun usage = run({"uncompress_file", "-input", plain});
    EXPECT_EQ(usage.code, 1);
    EXPECT_TRUE(usage.out.startsWith("Usage: path_to_Quenlark <compress_file | uncompress_file>"));

    ProgramRun splitter = run({"splitter"});
    EXPECT_EQ(splitter.code, 1);
    EXPECT_TRUE(splitter.out.startsWith("Usage: path_to_Quenlark splitter"));
}

TEST(ProgramBinary, ChapterToolsRunWithoutADisplay)
{
    if (!QFileInfo(programPath()).isExecutable())
        GTEST_SKIP() << "the program is not built beside the tests";
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Without these variables the program finds no display and no platform chosen for it, so a
    // chapter tool that tried to open a window could not pass on a desktop machine by luck.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(name);
    environment.insert("VORNIK_TEST_NO_DISPLAY", "1"); // keeps the environment non-empty
    QTemporaryDir dir;

    // Nothing is created in the temporary folder: there is no Cells folder and no combo file
    // beside it. Each line therefore has to fail, but in an orderly way with the usage text. The
    // first line is run once more after the loop.
    const std::vector<QStringList> lines = {
        {"prepare_chapter", "-module", dir.path() + "/Cells", "-xslt", dir.path()},
        {"prepare_content", "-module", dir.path() + "/Cells", "-xslt", dir.path()},
        {"prepare_content", "-module", dir.path() + "/Cells", "-xslt", dir.path(), "-usecombo", "true"},
    };
    for (const QStringList &line : lines) {
        SCOPED_TRACE(line.join(' ').toStdString());
        const ProgramRun result = run(line, environment);
        // A run ended by a signal comes back from run() as -1, so expecting exactly 1 also rules
        // out a crash.
        EXPECT_EQ(result.code, 1) << "ended by a signal or with another code: " << result.out.constData();
        EXPECT_TRUE(result.out.contains("Usage: path_to_Quenlark prepare_content")) << result.out.constData();
    }
    // The preparation runs and stops where the module has no chapter.xml.
    const ProgramRun prepared = run(lines[0], environment);
    EXPECT_TRUE(prepared.out.contains("Unable to open " + (dir.path() + "/Cells/instructions_source/chapter.xml").toUtf8()
                                      + " for parsing.  Chapter processing aborted."))
        << prepared.out.constData();
    // The launcher uses this phrase for a service that is not set, as it does for a missing combo
    // loader. The phrase must not appear, because the built program has to bring its own chapter
    // preparation.
    EXPECT_FALSE(prepared.out.contains("is not available in this build"));
}

TEST(ProgramBinary, XsltTransformerRunsTheProcessorJarBesideTheStylesheet)
{
    if (!QFileInfo(programPath()).isExecutable())
        GTEST_SKIP() << "the program is not built beside the tests";
    // The build links the system's processor jar into the XSLT folder.
    const QString jar = QStringLiteral(VORNIK_SOURCE_DIR "/xslt/saxon9.jar");
    // A missing jar fails the test and does not skip it, since the build is expected to put it
    // there.
    ASSERT_TRUE(QFileInfo(jar).isFile()) << jar.toStdString();
    QTemporaryDir dir;
    // No -saxon option is given below, so the tool has to find the jar in the folder of the
    // stylesheet. The link puts it beside t.xsl, and the java call checked later must name this
    // path.
    ASSERT_TRUE(QFile::link(jar, dir.path() + "/saxon9.jar"));
    ASSERT_TRUE(writeFile(dir.path() + "/in.xml", "<Lab><Page name=\"a\"/><Page name=\"b\"/></Lab>"));
    // The stylesheet counts the Page elements. The input has two, so the result is "2", and the
    // text output method keeps an XML declaration out of the file.
    ASSERT_TRUE(writeFile(dir.path() + "/t.xsl",
                          "<xsl:stylesheet version=\"2.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">\n"
                          "<xsl:output method=\"text\"/>\n"
                          "<xsl:template match=\"/\"><xsl:value-of select=\"count(//Page)\"/></xsl:template>\n"
                          "</xsl:stylesheet>\n"));
    const ProgramRun result = run({"xslt_transformer", "-input", dir.path() + "/in.xml", "-xsl", dir.path() + "/t.xsl",
                                   "-o", dir.path() + "/out.txt"});
    EXPECT_EQ(result.code, 0) << result.out.constData();
    EXPECT_TRUE(result.out.contains("\tjava call: java  -jar " + (dir.path() + "/saxon9.jar").toUtf8()))
        << result.out.constData();
    EXPECT_TRUE(result.out.endsWith("\t...success\n")) << result.out.constData();
    EXPECT_EQ(result.err, QByteArray());
    // Trimmed, so that white space around the number does not matter.
    EXPECT_EQ(readFile(dir.path() + "/out.txt").trimmed(), "2");
}

// Without a display the window program says so in one line and ends with 1,
// whether no display is named or the named one cannot be opened; the log tool
// under the name its usage gives runs as a tool, without any display.
TEST(ProgramBinary, WithoutAUsableDisplayTheWindowProgramEndsWithOneLine)
{
    if (!QFileInfo(programPath()).isExecutable())
        GTEST_SKIP() << "the program is not built beside the tests";
    // Each environment builds on the one before: bare names no display, unreachable names one that
    // nobody serves, and unreachableXcb also fixes the Qt platform. Together they show that the
    // program has to try the display and cannot just look whether the variable is set.
    QProcessEnvironment bare = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        bare.remove(name);
    bare.insert("VORNIK_TEST_NO_DISPLAY", "1"); // keeps the environment non-empty
    QProcessEnvironment unreachable = bare;
    unreachable.insert("DISPLAY", ":9999"); // no X server listens there
    QProcessEnvironment unreachableXcb = unreachable;
    unreachableXcb.insert("QT_QPA_PLATFORM", "xcb");

    struct Case
    {
        const char *why;
        QStringList arguments;
        QProcessEnvironment environment;
        // The part of the error line that tells a display that is not set from one that cannot be
        // reached.
        const char *reason;
    };
    // The rows start the window program by different ways, with no argument, with a lab file and
    // with "gui", so the display check has to cover them all.
    const std::vector<Case> cases = {
        {"no display named", {}, bare, "(DISPLAY is not set)"},
        {"no display named, a lab given", {"lab.xml"}, bare, "(DISPLAY is not set)"},
        {"a display that cannot be opened", {}, unreachable, "could not connect to display :9999"},
        {"the same with the platform named", {"gui"}, unreachableXcb, "could not connect to display :9999"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const ProgramRun result = run(c.arguments, c.environment);
        EXPECT_EQ(result.code, 1) << "ended by a signal or with another code: " << result.err.constData();
        // The message belongs on standard error, and standard output stays empty.
        EXPECT_EQ(result.out, QByteArray());
        EXPECT_TRUE(result.err.startsWith("Unable to start the window program: no usable display"))
            << result.err.constData();
        EXPECT_TRUE(result.err.contains(c.reason)) << result.err.constData();
        // One newline in all, standing at the end, means one line. Messages that Qt prints itself
        // about a platform it cannot start would add lines and fail this check.
        EXPECT_EQ(result.err.count('\n'), 1) << result.err.constData();
        EXPECT_TRUE(result.err.endsWith('\n'));
    }

    // Taken for an unknown mode, this name would lead to the window program and its display error.
    // The usage text together with an empty standard error shows that it was treated as a tool.
    const ProgramRun restLog = run({"rest_log"}, bare);
    EXPECT_EQ(restLog.code, 1);
    EXPECT_TRUE(restLog.out.startsWith("Usage: path_to_Quenlark rest_log -logpath")) << restLog.out.constData();
    EXPECT_EQ(restLog.err, QByteArray());
}

} // namespace

namespace {

// The runs share one log folder and depend on their order: collect and decrypt need the session
// that is written first, and the clearing comes last because it removes that session.
TEST(ProgramBinary, CourseBuildActionsRunFromTheCommandLine)
{
    if (!QFileInfo(programPath()).isExecutable())
        GTEST_SKIP() << "the program is not built beside the tests";
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(name);
    environment.insert("VORNIK_TEST_NO_DISPLAY", "1");
    QTemporaryDir dir;
    const QString logs = dir.path() + "/logs";
    // The session is named by a time in milliseconds, one second before now, so it already lies in
    // the past when the program runs. The final check expects clearing to remove it.
    const QString session = QString::number(QDateTime::currentMSecsSinceEpoch() - 1000);
    ASSERT_TRUE(writeFile(logs + "/" + session + "/" + session + "-0__PT__", "one entry"));

    ProgramRun collected = run({"rest_logs", "-logspath", logs, "-mode", "collect"}, environment);
    EXPECT_EQ(collected.code, 0) << collected.out.constData();
    // Only the end of the output is compared, which leaves room for other messages before it.
    EXPECT_TRUE(collected.out.endsWith("Logs collected to: " + (logs + "/_REST_LOG").toUtf8() + "\n"))
        << collected.out.constData();
    ProgramRun decrypted = run({"rest_logs", "-logspath", logs, "-mode", "decrypt"}, environment);
    EXPECT_EQ(decrypted.code, 0) << decrypted.out.constData();
    EXPECT_TRUE(decrypted.out.endsWith("Decrypted log written to: " + (logs + "/_REST_LOG.xml").toUtf8() + "\n"))
        << decrypted.out.constData();
    // The text put into the session file has to come through both steps into the final log.
    EXPECT_TRUE(readFile(logs + "/_REST_LOG.xml").contains("one entry"));

    ASSERT_TRUE(writeFile(dir.path() + "/src/a.txt", "a"));
    // Two different actions run from one list. The destination of copyfile is a folder, and the
    // file keeps its name there, so a.txt is expected directly under the temporary folder. The
    // paths become part of the action text and must not contain ";" or "*", which separate actions
    // and arguments.
    ProgramRun copied = run({"perform_actions", "-actions",
                             "action=copyfile*src=" + dir.path() + "/src/a.txt*dest=" + dir.path()
                                 + ";action=restlogs*logspath=" + logs + "*mode=clear"},
                            environment);
    EXPECT_EQ(copied.code, 0) << copied.out.constData();
    EXPECT_EQ("a", readFile(dir.path() + "/a.txt"));
    EXPECT_FALSE(QFileInfo::exists(logs + "/" + session)) << "the old session is cleared";

    // This action needs a window, so the tool has to say so and end with 1.
    ProgramRun editor = run({"perform_actions", "-actions", "action=editquestions"}, environment);
    EXPECT_EQ(editor.code, 1);
    EXPECT_TRUE(editor.out.contains("The question editor needs the window program")) << editor.out.constData();
}

} // namespace

namespace {

// The program's folders in `base`: bin/vornik, and the repository's
// properties with the lab `startLab` to start.
bool makeProgramBase(const QString &base, const QByteArray &startLab)
{
    // The steps stop at the first one that fails, and bin has to exist before the link can be made
    // in it. The link target is the canonical path, since a relative one would be looked up from
    // the folder of the link. The replaced text must match the properties file exactly: without a
    // match replace() changes nothing, and the function still returns true with the lab unchanged.
    return QDir().mkpath(base + "/bin")
           && QFile::link(QFileInfo(programPath()).canonicalFilePath(), base + "/bin/vornik")
           && writeFile(base + "/labs/jovProps.xml",
                        readFile(QStringLiteral(VORNIK_SOURCE_DIR "/labs/jovProps.xml"))
                            .replace("<value>duckweed_pond</value>", "<value>" + startLab + "</value>"));
}

// The field ended says whether the program stopped by itself in time. The other fields are filled
// in after a forced end as well, so a test should look at ended first.
struct WindowProgramRun
{
    bool ended = false;
    QProcess::ExitStatus status = QProcess::CrashExit;
    int code = -1;
    QByteArray out;
    QByteArray err;
};

// Starts the window program of the folders in `base` without a display, with
// a home of its own (its settings and its one-instance lock are its own), and
// waits until it ends (it is ended when it does not end in time).
WindowProgramRun runWindowProgram(const QString &base, int timeoutMs)
{
    // The XDG variables take precedence over HOME, so left in place they would lead the program
    // back to the user's own settings.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        environment.remove(name);
    environment.insert("HOME", base + "/home");
    // Qt's offscreen platform needs no display, so the window program can run on a machine without
    // one.
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess process;
    process.setProcessEnvironment(environment);
    // The program is started through the link in base, with no arguments, so the start lab comes
    // from the properties written there.
    process.start(base + "/bin/vornik", QStringList());
    WindowProgramRun run;
    run.ended = process.waitForFinished(timeoutMs);
    // After the kill a second, short wait lets the process finish, so that its status and the
    // output written so far can still be read and show why it hung.
    if (!run.ended) {
        process.kill();
        process.waitForFinished(5000);
    }
    run.status = process.exitStatus();
    run.code = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// The window program as its entry composes it, on a small start lab with a
// pond model and an output log: the lab's load actions add a line to the
// log, take a row and write it, ask for a log that is not there, and quit.
// The file holds the pond's depth and the energy of each of its three
// snails; the action on no log is said on standard error.
TEST(ProgramBinary, TheStartLabsOutputLogHoldsTheValuesOfItsModel)
{
    if (!QFileInfo(programPath()).isExecutable())
        GTEST_SKIP() << "the program is not built beside the tests";
    QTemporaryDir dir;
    ASSERT_TRUE(makeProgramBase(dir.path(), "loglab"));
    const QString lab = dir.path() + "/labs/loglab";
    // The lab has a single section, and its name is also the folder that holds the interface.xml
    // written below.
    ASSERT_TRUE(writeFile(lab + "/exps.xml", "<Exps><Exp>Section_0</Exp></Exps>\n"));
    // The settlement rule fixes the number of snails. X runs from 2 to 7 in steps of 2, which
    // gives 2, 4 and 6, and Y runs from 10 to 11, which gives only 10. That makes three snails,
    // each with the default energy of 5. The depth comes from the default value 1.5.
    ASSERT_TRUE(writeFile(lab + "/model.xml",
                          "<ZylTumbalModel>\n\t<ModelName>pond</ModelName>\n"
                          "\t<Site>\n\t\t<SiteName>Pond</SiteName>\n"
                          "\t\t<SiteRect><MinPoint><X>0</X><Y>0</Y></MinPoint><MaxPoint><X>20</X><Y>20</Y></MaxPoint>"
                          "</SiteRect>\n\t\t<CellSize>1</CellSize>\n"
                          "\t\t<Trait><TraitName>Depth</TraitName><QuantitativeTrait><DefaultValue>1.5</DefaultValue>"
                          "</QuantitativeTrait></Trait>\n\t</Site>\n"
                          "\t<SelectedSite>Pond</SelectedSite>\n"
                          "\t<Species>\n\t\t<SpeciesName>Snail</SpeciesName>\n"
                          "\t\t<EnergyTrait>true</EnergyTrait>\n\t\t<DefaultEnergyValue>5</DefaultEnergyValue>\n"
                          "\t\t<InitializationRule><ImmigrationRule>\n"
                          "\t\t\t<RuleName>Fixed Square Settlement</RuleName>\n"
                          "\t\t\t<Parameter><ParameterName>Min X</ParameterName><ParameterValue>2</ParameterValue></Parameter>\n"
                          "\t\t\t<Parameter><ParameterName>Max X</ParameterName><ParameterValue>7</ParameterValue></Parameter>\n"
                          "\t\t\t<Parameter><ParameterName>Min Y</ParameterName><ParameterValue>10</ParameterValue></Parameter>\n"
                          "\t\t\t<Parameter><ParameterName>Max Y</ParameterName><ParameterValue>11</ParameterValue></Parameter>\n"
                          "\t\t\t<Parameter><ParameterName>Spacing</ParameterName><ParameterValue>2</ParameterValue></Parameter>\n"
                          "\t\t\t<SiteName>Pond</SiteName>\n"
                          "\t\t</ImmigrationRule></InitializationRule>\n"
                          "\t</Species>\n</ZylTumbalModel>\n"));
    // The actions run in the order written. The message and the row have to be in the log before
    // writeoutputlog, and quit has to come last, because nothing else in this lab ends the
    // program. The output path is absolute, so the file lands in the temporary folder.
    ASSERT_TRUE(writeFile(lab + "/Section_0/interface.xml",
                          "<Interface>\n"
                          "\t<FrameTitle>Log Lab</FrameTitle>\n"
                          "\t<Model><Id>pond</Id><Path>model.xml</Path></Model>\n"
                          "\t<MainPanel><ScreenRect><MinX>0</MinX><MinY>0</MinY><Width>200</Width><Height>100</Height>"
                          "</ScreenRect></MainPanel>\n"
                          "\t<OutputLog>\n\t\t<Id>PondLog</Id>\n\t\t<Model>pond</Model>\n"
                          "\t\t<OutputFile>" + dir.path().toUtf8() + "/pond.txt</OutputFile>\n"
                          "\t\t<DataSources>\n\t\t\t<Timestep/>\n"
                          "\t\t\t<SiteTrait><Site>Pond</Site><Trait>Depth</Trait></SiteTrait>\n"
                          "\t\t\t<IndividualTrait><Site>Pond</Site><Species>Snail</Species><Trait>Energy</Trait>"
                          "</IndividualTrait>\n"
                          "\t\t</DataSources>\n\t</OutputLog>\n"
                          "\t<jovAction>action=addlogmessage*id=PondLog*message=hello</jovAction>\n"
                          "\t<jovAction>action=updatedosteppers</jovAction>\n"
                          "\t<jovAction>action=writeoutputlog*id=PondLog</jovAction>\n"
                          "\t<jovAction>action=writeoutputlog*id=NoSuchLog</jovAction>\n"
                          "\t<jovAction>action=quit</jovAction>\n"
                          "</Interface>\n"));

    const WindowProgramRun run = runWindowProgram(dir.path(), 20000);
    const QByteArray &err = run.err;
    // A program that had to be killed makes the checks below meaningless, so the test stops here
    // and shows both outputs.
    ASSERT_TRUE(run.ended) << "the program did not quit:\n" << run.out.constData() << err.constData();
    EXPECT_EQ(run.status, QProcess::NormalExit);
    EXPECT_EQ(run.code, 0) << err.constData();

    // The program adds something to the file name between "pond-" and the extension, so the file
    // is found by pattern. Exactly one may exist, which also shows that the request for the
    // unknown log wrote nothing here.
    const QStringList logs = QDir(dir.path()).entryList({"pond-*.txt"}, QDir::Files);
    ASSERT_EQ(logs.size(), 1) << "no log written:\n" << err.constData();
    // The header has one column for each data source, but Energy gives one value for each snail,
    // so the row is wider than the header: step 0, depth 1.50 and three times 5.000. The message
    // stands on a line of its own before the row, and each line ends with a tab.
    EXPECT_EQ(readFile(dir.path() + "/" + logs.front()).toStdString(),
              "Timestep\tDepth\tEnergy\t\nhello\t\n0\t1.50\t5.000\t5.000\t5.000\t\n");
    EXPECT_FALSE(err.contains("is not defined")) << err.constData();
    EXPECT_TRUE(err.contains("Action \"writeoutputlog\": no output log \"NoSuchLog\"")) << err.constData();
}

} // namespace

namespace {

// The window program on a start lab of two sections whose first section's
// load actions step the pond and load the second section, at once or as an
// action timed by absolute or relative step (it waits in the pond's queue
// and runs from there when the step is reached); the second section's load
// actions quit. The second section loads and the program quits cleanly,
// after the first section's window content was set aside.
TEST(ProgramBinary, ALabSwitchedByItsOwnLoadActionsLoadsTheNextSectionAndQuits)
{
    if (!QFileInfo(programPath()).isExecutable())
        GTEST_SKIP() << "the program is not built beside the tests";
    // The first form names no model and no step and so runs at once. The other two name the pond
    // and a step, which is what sends them through its queue.
    const QByteArray switches[] = {
        "action=loadexperiment*lab=switchlab*experiment=Section_1",
        "action=loadexperiment*lab=switchlab*experiment=Section_1*model=pond*timestep=1",
        "action=loadexperiment*lab=switchlab*experiment=Section_1*model=pond*timestep=+1",
    };
    for (const QByteArray &loadNext : switches) {
        SCOPED_TRACE(loadNext.constData());
        // A new folder for each form gives each run its own home, so settings or a lock left by
        // one run cannot affect the next.
        QTemporaryDir dir;
        ASSERT_TRUE(makeProgramBase(dir.path(), "switchlab"));
        const QString lab = dir.path() + "/labs/switchlab";
        ASSERT_TRUE(writeFile(lab + "/exps.xml", "<Exps><Exp>Section_0</Exp></Exps>\n"));
        // The model is copied from a lab of the repository, since this test only needs a pond that
        // can be stepped.
        ASSERT_TRUE(writeFile(lab + "/model.xml", readFile(QStringLiteral(VORNIK_SOURCE_DIR "/labs/duckweed_pond/model.xml"))));
        // The model and the panel stand in the interface of the lab itself, above the sections, so
        // the section files need nothing but their load actions. The button gives the window some
        // content that has to be set aside at the switch.
        ASSERT_TRUE(writeFile(lab + "/interface.xml",
                              "<Interface>\n"
                              "\t<Model><Id>pond</Id><Path>model.xml</Path></Model>\n"
                              "\t<MainPanel><ScreenRect><MinX>0</MinX><MinY>0</MinY><Width>200</Width><Height>100</Height>"
                              "</ScreenRect>\n"
                              "\t\t<Button><ViewId>Go</ViewId><Text>Go</Text><ScreenRect><MinX>0</MinX><MinY>0</MinY>"
                              "<Width>80</Width><Height>28</Height></ScreenRect></Button>\n"
                              "\t</MainPanel>\n"
                              "</Interface>\n"));
        // The step comes before the switch, so the pond has already been used when the next
        // section is asked for.
        ASSERT_TRUE(writeFile(lab + "/Section_0/interface.xml",
                              "<Interface>\n"
                              "\t<jovAction>action=runsimulation*mode=step*model=pond</jovAction>\n"
                              "\t<jovAction>" + loadNext + "</jovAction>\n"
                              "</Interface>\n"));
        // Only the second section holds a quit action. If the switch does not happen, the program
        // keeps running and is killed when the time is up.
        ASSERT_TRUE(writeFile(lab + "/Section_1/interface.xml",
                              "<Interface>\n\t<jovAction>action=quit</jovAction>\n</Interface>\n"));

        const WindowProgramRun run = runWindowProgram(dir.path(), 30000);
        ASSERT_TRUE(run.ended) << "the program did not quit:\n" << run.out.constData() << run.err.constData();
        EXPECT_EQ(run.status, QProcess::NormalExit) << run.err.constData();
        EXPECT_EQ(run.code, 0) << run.err.constData();
        // A clean exit alone does not say which files were read. This line shows that the
        // interface of the second section was loaded.
        EXPECT_TRUE(run.out.contains("Loading properties from: " + lab.toUtf8() + "/Section_1/interface.xml"))
            << run.out.constData();
    }
}

} // namespace
