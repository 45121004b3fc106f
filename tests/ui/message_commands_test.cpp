// The commands that talk to the student: "promptuser" in its modes,
// "showmessage" and "showversioninfo".
#include "LabWindowTestSupport.h"

#include "action/Action.h"
#include "action/Commands.h"


namespace messagecommandstest {

using namespace labwindowtest;

namespace {

// Calls the handler that the action's name looks up, with no action manager between, so the result
// is the handler's own return value. A name without a command or handler fails the expectation and
// gives -1, which no caller here expects. The action is freed on return; the handler only borrows
// it.
int perform(const std::string &text)
{
    std::unique_ptr<vornik::Action> action(vornik::Action::actionFromUrl(jovString(text.c_str())));
    const vornik::Command *command = vornik::Commands::find(action->getName());
    EXPECT_TRUE(command && command->handler) << text;
    return command && command->handler ? command->handler(action.get()) : -1;
}

// Records every question as one line.
class QuestionLog : public jovTools::jovPromptSink
{
public:
    // Installing remembers the sink in force and the destructor puts it back, so logs may nest but
    // must be destroyed in reverse order.
    QuestionLog() : mPrevious(jovTools::jovPrompt::sink()) { jovTools::jovPrompt::setSink(this); }
    ~QuestionLog() override { jovTools::jovPrompt::setSink(mPrevious); }
    bool showAlert(const jovString &title, const jovString &message) override
    {
        asked.push_back("alert " + str(title) + "|" + str(message));
        return true;
    }
    bool askYesNo(const jovString &title, const jovString &text, bool noIsDefault, bool *yes) override
    {
        // The default button is recorded by name, which lets a case check how "default=" was read,
        // while the answer given is yes either way.
        asked.push_back("yesno " + str(title) + "|" + str(text) + (noIsDefault ? "|No" : "|Yes"));
        *yes = true;
        return true;
    }
    bool askDiscrete(const jovString &question, const std::vector<jovString> &choices, const jovString &, bool,
                     bool, jovString *answer) override
    {
        // Only the number of choices is kept: "a,b,c" gives "|3". Without choices the answer is an
        // empty string, because front() needs a non-empty vector.
        asked.push_back("choice " + str(question) + "|" + std::to_string(choices.size()));
        *answer = choices.empty() ? jovString() : choices.front();
        return true;
    }
    bool askForString(const jovString &title, const jovString &label, const jovString &text, QWidget *,
                      jovString *answer) override
    {
        asked.push_back("string " + str(title) + "|" + str(label) + "|" + str(text));
        *answer = "typed";
        return true;
    }
    bool askForFile(bool save, const jovString &title, const jovString &start, const jovString &filter,
                    bool foldersOnly, bool, jovString *path) override
    {
        // An empty filter still leaves its separator, so a folder prompt started in /srv reads
        // "open Open|/srv||folders".
        asked.push_back(std::string(save ? "save " : "open ") + str(title) + "|" + str(start) + "|" + str(filter)
                        + (foldersOnly ? "|folders" : ""));
        *path = "/tmp/data";
        return true;
    }
    std::vector<std::string> asked;

private:
    jovTools::jovPromptSink *mPrevious;
};

} // namespace

TEST(MessageCommandsTest, PromptUserAsksByMode)
{
    LabWindowScope window;
    QuestionLog log;
    struct Case
    {
        const char *action;
        const char *asked;
    };
    // The expected lines also pin the conversions made on the way: "Y" counts as yes, a missing
    // default means No, and "ANY.csv" arrives as "*.csv".
    const Case cases[] = {
        {"action=promptuser*mode=yesno*title=T*text=Go?*default=yes", "yesno T|Go?|Yes"},
        {"action=promptuser*mode=yesno*title=T*text=Go?*default=Y", "yesno T|Go?|Yes"},
        {"action=promptuser*mode=yesno*title=T*text=Go?", "yesno T|Go?|No"},
        {"action=promptuser*mode=string*options=a,b,c*text=Pick", "choice Pick|3"},
        {"action=promptuser*mode=options*text=Pick", "choice Pick|0"},
        {"action=promptuser*title=Name*text=Your name*default=Al", "string Name|Your name|Al"},
        {"action=promptuser*mode=savepath*text=Save as*startdir=/tmp*filter=ANY.csv", "save Save as|/tmp|*.csv"},
        {"action=promptuser*mode=openpath*text=Open*default=/srv*dirsonly=true", "open Open|/srv||folders"},
        {"action=promptuser*mode=alert*text=Careful", "alert |Careful"},
    };
    for (const Case &c : cases) {
        log.asked.clear();
        EXPECT_EQ(perform(c.action), 0) << c.action;
        // This must stop the test on a mismatch, since the next line indexes the first entry.
        ASSERT_EQ(log.asked.size(), 1u) << c.action;
        EXPECT_EQ(log.asked[0], c.asked) << c.action;
    }
    log.asked.clear();
    // An unmatched mode still returns 0, so only the empty log shows that nothing was asked.
    EXPECT_EQ(perform("action=promptuser*mode=Alert*text=Careful"), 0);
    EXPECT_TRUE(log.asked.empty()) << "modes are compared exactly";
}

TEST(MessageCommandsTest, MessagesGoToABoxOrTheConsole)
{
    LabWindowScope window;
    QuestionLog log;
    testing::internal::CaptureStdout();
    EXPECT_EQ(perform("action=showmessage*message=Hello there*console=true"), 0);
    // Fetching the text also ends the capture, so it has to come before the later commands.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "show message: Hello there\n");
    EXPECT_TRUE(log.asked.empty());
    EXPECT_EQ(perform("action=showmessage*message=Hello there"), 0);
    EXPECT_EQ(log.asked, std::vector<std::string>{"alert |Hello there"});
    log.asked.clear();
    jovTools::jovProperty::setPropertyValue("app.name", "Lab");
    EXPECT_EQ(perform("action=showversioninfo"), 0);
    ASSERT_EQ(log.asked.size(), 1u);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test; whatever follows "Lab " is left open.
    EXPECT_EQ(log.asked[0].rfind("alert Version|Lab ", 0), 0u) << log.asked[0];
}

TEST(MessageCommandsTest, AParameterEditNeedsAModelAndAParameter)
{
    LabWindowScope window;
    // This call lacks the model and the next one the parameter id. A result of 1 comes from the
    // handler itself, as a failed lookup would give -1.
    EXPECT_EQ(perform("action=updateparameteredit*parameterid=speed*editid=E"), 1);
    EXPECT_EQ(perform("action=updateparamedit*model=none"), 1);
}

} // namespace messagecommandstest
