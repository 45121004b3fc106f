// The record of one REST call: its ids, its XML form as saved calls and log
// entries use it, a page request made into a call, and the time-out timers
// with the states they leave.
#include "CourseTestSupport.h"

#include "jovTools/values/jovProperty.h"
#include "online/course/RestCall.h"
#include "online/course/Student.h"
#include "jovTools/xml/jovXMLElement.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

using namespace onlinetest;
using jovTools::jovProperty;
using vornik::RestCall;

namespace {

// The properties are process-wide, and a time-out left by one test would change the timers of the
// next, so the state is reset on both sides.
class RestCallRecordTest : public ::testing::Test
{
protected:
    void SetUp() override { resetProcessState(); }
    void TearDown() override { resetProcessState(); }
};

// The names of the children of a call's XML, in order.
std::vector<std::string> restCallElementNames(const RestCall &call, bool withResponse)
{
    std::vector<std::string> names;
    // The caller owns the tree that toXml() returns. The names are copied into strings before it
    // is deleted at the end.
    std::unique_ptr<jovTools::jovXMLElement> root(call.toXml(withResponse));
    for (jovTools::jovXMLElement *child : root->getAllChildren())
        names.push_back(str(child->getName()));
    return names;
}

TEST_F(RestCallRecordTest, IdsNumberTheCallsOfARun)
{
    // The counter is shared by all calls of the process, so it is set back to make the numbers 1
    // and 2 certain whatever ran before.
    RestCall::sIdCounter = 1;
    RestCall first(nullptr);
    RestCall second(nullptr);
    // An id is twelve digits of date and time, an underscore and the call's number, such as
    // 240506070809_1.
    const QRegularExpression form(R"(^(\d{12})_(\d+)$)");
    const auto a = form.match(first.id.toQString());
    const auto b = form.match(second.id.toQString());
    ASSERT_TRUE(a.hasMatch()) << str(first.id);
    ASSERT_TRUE(b.hasMatch()) << str(second.id);
    EXPECT_EQ("1", a.captured(2).toStdString());
    EXPECT_EQ("2", b.captured(2).toStdString());
    // Made in the same second they differ only in the number (unless a
    // second ended between the two).
    const qint64 apart = QDateTime::fromString(a.captured(1), "yyMMddhhmmss")
                             .secsTo(QDateTime::fromString(b.captured(1), "yyMMddhhmmss"));
    // A difference of 1 is allowed because the second may turn over between the two constructors.
    EXPECT_TRUE(apart == 0 || apart == 1) << apart;
    // The first six digits are the date in UTC, not in local time.
    EXPECT_EQ(QDateTime::currentDateTimeUtc().toString("yyMMdd").toStdString(), a.captured(1).left(6).toStdString());
}

TEST_F(RestCallRecordTest, TheXmlFormKeepsWhatACallNeedsAndOnlyThat)
{
    RestCall call(nullptr);
    // The ampersand here, the "]]>" in the body and response and the "<" in a parameter would each
    // break the XML if written without care. The round trip below shows that they come back
    // unchanged.
    call.path = "/restservices/notes/a&b";
    call.verb = "post";
    call.callback = "cb7";
    call.body = "{\"text\": \"<b>]]></b>\"}";
    call.contentType = "application/json";
    // The three parameters differ in type: bool, number and text. Each gets a Param element of its
    // own.
    call.params.insert("cacheResponse", true);
    call.params.insert("count", 3);
    call.params.insert("note", "x < y");
    call.noRetry = true;
    call.status = 500;
    call.qtError = 299;
    call.qtErrorString = "Internal Server Error";
    call.response = "<answer>]]></answer>";
    call.timestamp = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC);
    // The token must not reach a saved call or a log entry, so it is looked for in the XML text
    // below.
    call.sentToken = "tok-secret";

    // The order counts as well as the names. Response is there because it was asked for, and Body
    // and ContentType because they are not empty.
    EXPECT_EQ(std::vector<std::string>({"Path", "Verb", "Callback", "Id", "Param", "Param", "Param", "NoRetry",
                                        "NoAuth", "Status", "QtError", "QtErrorString", "Response", "Timestamp",
                                        "Body", "ContentType"}),
              restCallElementNames(call, true));
    EXPECT_EQ(std::string::npos, str(call.toXmlString(true)).find("tok-secret"));

    // fromXml() gives a new call that the caller owns, or null when the text can't be made into
    // one.
    std::unique_ptr<RestCall> back(RestCall::fromXml(call.toXmlString(true), nullptr));
    ASSERT_NE(nullptr, back);
    EXPECT_EQ(str(call.path), str(back->path));
    EXPECT_EQ("post", str(back->verb));
    EXPECT_EQ("cb7", str(back->callback));
    EXPECT_EQ(str(call.id), str(back->id));
    EXPECT_EQ(str(call.body), str(back->body));
    EXPECT_EQ("application/json", str(back->contentType));
    // Parameters are compared as text, since the XML form is made of text: the number 3 is checked
    // as "3".
    EXPECT_EQ("true", back->params.value("cacheResponse").toString().toStdString());
    EXPECT_EQ("3", back->params.value("count").toString().toStdString());
    EXPECT_EQ("x < y", back->params.value("note").toString().toStdString());
    EXPECT_TRUE(back->noRetry);
    EXPECT_FALSE(back->noAuth);
    EXPECT_EQ(500, back->status);
    EXPECT_EQ(299, back->qtError);
    EXPECT_EQ("Internal Server Error", str(back->qtErrorString));
    EXPECT_EQ(str(call.response), str(back->response));
    EXPECT_EQ(call.timestamp, back->timestamp);
    EXPECT_TRUE(back->sentToken.IsEmpty());
    // The reply state is not part of the XML, so a call read back starts as not sent, even though
    // it has a status and a response.
    EXPECT_EQ(RestCall::NotSent, back->replyState);

    // Left out when not asked for or empty.
    RestCall bare(nullptr);
    bare.path = "/restservices/x";
    bare.verb = "GET";
    // Param, Body and ContentType are left out when empty and Response when not asked for.
    // Callback and QtErrorString are written even when empty.
    EXPECT_EQ(std::vector<std::string>({"Path", "Verb", "Callback", "Id", "NoRetry", "NoAuth", "Status", "QtError",
                                        "QtErrorString", "Timestamp"}),
              restCallElementNames(bare, false));

    struct Case
    {
        const char *what;
        const char *xml;
        bool read;
        int status;
        int qtError;
    };
    // Path and Verb are required, and without either there is no call. Other missing elements keep
    // the values of a new call, so an absent Status reads as -1. The zeros in the failing rows are
    // not checked.
    const std::vector<Case> cases = {
        {"no QtError reads -1", "<RestCall><Path>/p</Path><Verb>GET</Verb><Status>200</Status></RestCall>", true,
         200, -1},
        {"missing elements read as a new call's",
         "<RestCall><Path>/p</Path><Verb>put</Verb></RestCall>", true, -1, -1},
        {"no Path", "<RestCall><Verb>get</Verb></RestCall>", false, 0, 0},
        {"no Verb", "<RestCall><Path>/p</Path></RestCall>", false, 0, 0},
        {"not XML", "RestCall, not XML", false, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<RestCall> read(RestCall::fromXml(c.xml, nullptr));
        ASSERT_EQ(c.read, read != nullptr);
        if (!read)
            continue;
        EXPECT_EQ(c.status, read->status);
        EXPECT_EQ(c.qtError, read->qtError);
        EXPECT_TRUE(read->qtErrorString.IsEmpty());
        // None of the texts has an Id, so the call keeps the one it got when it was made. The
        // timestamp, in contrast, stays invalid.
        EXPECT_FALSE(read->id.IsEmpty());
        EXPECT_FALSE(read->timestamp.isValid());
        EXPECT_EQ("/p", str(read->path));
    }
}

TEST_F(RestCallRecordTest, APageRequestBecomesACall)
{
    coursetest::RecordingPage page;
    // The arguments mix those that have a field of their own with others that don't, including a
    // nested object.
    const QJsonObject arguments{{"callbackId", "cb1"},       {"contentType", "text/plain"}, {"noAuth", true},
                                {"executeOnCallback", "id9"}, {"cacheResponse", true},      {"nested", QJsonObject{}}};
    std::unique_ptr<RestCall> call(RestCall::fromPageRequest(&page, "PUT", "/restservices/Notes", arguments, "body"));
    EXPECT_EQ("/restservices/Notes", str(call->path));
    // The verb is lowered in case, while the path keeps its capital letter.
    EXPECT_EQ("put", str(call->verb));
    EXPECT_EQ("cb1", str(call->callback));
    EXPECT_EQ("text/plain", str(call->contentType));
    EXPECT_EQ("body", str(call->body));
    EXPECT_TRUE(call->noAuth);
    EXPECT_EQ("id9", str(call->condition));
    // All six arguments stay in the parameters, also those that were copied into fields.
    EXPECT_EQ(6, call->params.size());
    EXPECT_TRUE(call->bridgeActive());

    // A JSON null for executeOnCallback must count as no condition. Without noAuth the call stays
    // one that authenticates.
    std::unique_ptr<RestCall> plain(
        RestCall::fromPageRequest(&page, "get", "/restservices/x", QJsonObject{{"executeOnCallback", QJsonValue()}}, ""));
    EXPECT_TRUE(plain->condition.IsEmpty());
    EXPECT_FALSE(plain->noAuth);

    // A closed page is no longer answered, whatever its address.
    auto closing = std::make_unique<coursetest::RecordingPage>();
    RestCall orphan(closing.get());
    closing.reset();
    EXPECT_FALSE(orphan.bridgeActive());
}

TEST_F(RestCallRecordTest, TimersFollowThePropertiesAndTimeOutsSetTheState)
{
    TestServer &server = plainServer();
    QNetworkAccessManager manager;
    // The test server is local, and a proxy set on the machine must not come between.
    manager.setProxy(QNetworkProxy::NoProxy);
    // The address is one the server is slow to answer, so the timers and states can be looked at
    // while the call is still waiting.
    const auto hangingReply = [&] { return manager.get(QNetworkRequest(QUrl(server.url("/hang/3000")))); };

    struct TimerCase
    {
        const char *seconds; // null: absent
        int millis;          // 0: no timer
    };
    // Unset (or unreadable), a call still ends after a minute; only 0 or less
    // lets it wait for ever.
    const std::vector<TimerCase> timerCases = {{nullptr, 60000}, {"", 60000}, {"soon", 60000}, {"0", 0},
                                               {"-1", 0},        {"2.5", 2500}, {"0.7", 700}};
    for (const TimerCase &c : timerCases) {
        SCOPED_TRACE(c.seconds ? c.seconds : "absent");
        // Nothing unsets the property between rows, so the row for an absent property has to stay
        // first.
        if (c.seconds)
            jovProperty::setPropertyValue("rest.timeout.secs", c.seconds);
        RestCall call(nullptr);
        // Attaching the reply is what starts the response timer and moves the state to Waiting.
        call.setReply(hangingReply());
        EXPECT_EQ(RestCall::Waiting, call.replyState);
        EXPECT_EQ(c.millis > 0, call.responseTimer.isActive());
        if (c.millis > 0) {
            EXPECT_EQ(c.millis, call.responseTimer.interval());
        }
        // Ends the request now, so that it doesn't hang on into the next row.
        call.reply->abort();
    }

    // The repository's properties give the time-out themselves.
    {
        std::unique_ptr<jovTools::jovXMLElement> shipped(
            jovTools::jovXMLElement::createFromFile(VORNIK_SOURCE_DIR "/labs/jovProps.xml", false, false));
        ASSERT_TRUE(shipped);
        // The last row above left "0.7" here. It is emptied so that the result doesn't come from
        // that row.
        jovProperty::setPropertyValue("rest.timeout.secs", "");
        jovProperty::loadProperties(shipped.get());
        // Above 0 means that a timer is started, so calls under these properties can't wait for
        // ever.
        EXPECT_GT(vornik::restTimeoutMillis("rest.timeout.secs"), 0);
    }

    // Progress: nothing for 0 bytes; a part restarts the progress timer; all
    // of it stops both timers.
    jovProperty::setPropertyValue("rest.timeout.secs.progress", "0.5");
    RestCall call(nullptr);
    call.setReply(hangingReply());
    call.onDownloadProgress(0, 100);
    EXPECT_FALSE(call.progressTimer.isActive());
    call.onDownloadProgress(40, 100);
    EXPECT_TRUE(call.progressTimer.isActive());
    // The interval comes from the progress property, 0.5 s, and not from the response time-out.
    EXPECT_EQ(500, call.progressTimer.interval());
    call.onDownloadProgress(100, 100);
    EXPECT_EQ(RestCall::Received, call.replyState);
    EXPECT_FALSE(call.progressTimer.isActive());
    EXPECT_FALSE(call.responseTimer.isActive());
    // A part reported after a full count puts the call back to Waiting and starts the progress
    // timer again, so Received is not final for the progress handler.
    call.onDownloadProgress(50, 100);
    EXPECT_EQ(RestCall::Waiting, call.replyState);
    EXPECT_TRUE(call.progressTimer.isActive());
    call.reply->abort();

    // Time-outs of calls that passed the sending path (no reply attached).
    vornik::Student owner("owner", "");
    struct TimeoutCase
    {
        const char *what;
        int state;
        const char *source;
        int status;
        const char *error;
        int stateAfter;
    };
    // A time-out gives 478 to a call that waited and 479 to one that was never sent. A received
    // call is left as it is. An answer from the cache keeps its status 200 and its text, though
    // its state still becomes TimedOut.
    const std::vector<TimeoutCase> cases = {
        {"waiting", RestCall::Waiting, "", 478, "No response from server.", RestCall::TimedOut},
        {"not sent", RestCall::NotSent, "", 479, "Unknown timeout error", RestCall::TimedOut},
        {"received", RestCall::Received, "", -1, "", RestCall::Received},
        {"answered from the cache", RestCall::Waiting, "cache", 200, "kept", RestCall::TimedOut},
    };
    for (const TimeoutCase &c : cases) {
        SCOPED_TRACE(c.what);
        RestCall timed(nullptr);
        timed.student = &owner;
        timed.replyState = c.state;
        timed.source = c.source;
        // Only this row starts with a result, so that an overwritten one would be noticed.
        if (std::string(c.source) == "cache") {
            timed.status = 200;
            timed.errorText = "kept";
        }
        // Ten seconds is far longer than the row takes, so the timer doesn't fire by itself. It
        // runs only to show that onTimeout() stops it, also for the call already received.
        timed.responseTimer.start(10000);
        timed.onTimeout();
        EXPECT_FALSE(timed.responseTimer.isActive());
        EXPECT_EQ(c.status, timed.status);
        EXPECT_EQ(c.error, str(timed.errorText));
        EXPECT_EQ(c.stateAfter, timed.replyState);
    }
}

} // namespace
