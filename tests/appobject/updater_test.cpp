// The program's own update check: holding and releasing the updater, checks
// without a feed, reading the feed, and comparing versions.
#include "AppTestSupport.h"

#include "app/runtime/AppUpdater.h"


using namespace apptest;
using vornik::AppUpdater;

namespace {

// Checks how an application holds its updater and what a check for updates reports, then tests
// feed reading and version comparison on their own. The fixture's tests start an application, with
// or without update settings, and follow one check from a local feed file through the presenter to
// the checkFinished signal. Results arrive through the event loop, so the tests pump it before
// they look. The presenter is static, so the test that sets one also removes it.
class AppUpdaterTest : public AppFixture
{
};

TEST_F(AppUpdaterTest, HeldAtMostOnceAndChecksNeedIt)
{
    start();
    EXPECT_EQ((*app)->getUpdater(), nullptr);
    EXPECT_FALSE((*app)->checkForSparkleUpdates(false));
    EXPECT_FALSE((*app)->releaseSparkleUpdater());

    EXPECT_TRUE((*app)->createSparkleUpdater());
    EXPECT_FALSE((*app)->createSparkleUpdater());
    ASSERT_NE((*app)->getUpdater(), nullptr);
    EXPECT_FALSE((*app)->checkForSparkleUpdates(true)); // no feed address

    EXPECT_TRUE((*app)->releaseSparkleUpdater());
    EXPECT_EQ((*app)->getUpdater(), nullptr);
    EXPECT_FALSE((*app)->releaseSparkleUpdater());
}

TEST_F(AppUpdaterTest, StartUpChecksQuietlyWhenUpdatesAreEnabled)
{
    QTemporaryDir dir;
    const QString feed = dir.path() + "/feed.xml";
    writeFile(feed, "<feed><item><version>2.8.0</version><url>https://example.org/get</url></item></feed>");
    struct Offer
    {
        QString version;
        bool quiet;
    };
    // Static because the presenter's lambda captures nothing and can still reach it. It outlives
    // the test, so it is cleared first in case the test runs again in the same process.
    static std::vector<Offer> shown;
    shown.clear();
    AppUpdater::setPresenter([](const AppUpdater &, bool quiet, const AppUpdater::Offer &offer, const QString &) {
        shown.push_back({offer.version, quiet});
    });

    start({{"enable.updates", "true"}, {"SUFeedURL", QUrl::fromLocalFile(feed).toString().toStdString()}});
    ASSERT_NE((*app)->getUpdater(), nullptr);
    EXPECT_TRUE((*app)->getUpdater()->isChecking());
    ASSERT_TRUE(pumpUntil([] { return !shown.empty(); }));
    EXPECT_EQ(shown[0].version, "2.8.0");
    EXPECT_TRUE(shown[0].quiet);

    std::vector<QStringList> finished;
    // Connected after the start-up check has been shown, so the single entry awaited below belongs
    // to the check asked for by hand.
    QObject::connect((*app)->getUpdater(), &AppUpdater::checkFinished,
                     [&finished](const QString &version, const QString &url, const QString &error, bool newer) {
                         finished.push_back({version, url, error, newer ? "newer" : "same"});
                     });
    (*app)->checkForUpdates(false);
    ASSERT_TRUE(pumpUntil([&] { return finished.size() == 1; }));
    EXPECT_FALSE(shown.back().quiet);
    EXPECT_EQ(finished[0], (QStringList{"2.8.0", "https://example.org/get", "", "newer"}));
    AppUpdater::setPresenter(nullptr);
}

TEST_F(AppUpdaterTest, ChecksAreSkippedWhenUpdatesAreDisabled)
{
    QTemporaryDir dir;
    start({{"SUFeedURL", QUrl::fromLocalFile(dir.path() + "/feed.xml").toString().toStdString()}});
    EXPECT_EQ((*app)->getUpdater(), nullptr);
    // The start left no updater, so one is made by hand; this shows that checkForUpdates itself
    // stays idle without the setting.
    ASSERT_TRUE((*app)->createSparkleUpdater());
    (*app)->checkForUpdates(false);
    EXPECT_FALSE((*app)->getUpdater()->isChecking());
}

TEST(AppUpdateFeed, ReadsTheHighestOffer)
{
    struct Case
    {
        const char *feed;
        const char *version;
        const char *url;
        bool error;
    };
    // 2.10 beats 2.9 because parts compare as numbers. Tag case and spaces around the version do
    // not matter, and an address standing before its version is not taken. A feed without offers
    // is no error, but an unclosed or empty one is.
    const Case cases[] = {
        {"<feed><version>2.7.3</version><url>https://e.org/a</url></feed>", "2.7.3", "https://e.org/a", false},
        {"<feed><item><version>2.9</version><url>https://e.org/9</url></item>"
         "<item><version>2.10</version><url>https://e.org/10</url></item>"
         "<item><version>2.8.5</version></item></feed>",
         "2.10", "https://e.org/10", false},
        {"<feed><Version> 3.0 </Version></feed>", "3.0", "", false},
        {"<feed><url>https://e.org/x</url><version>1.0</version></feed>", "1.0", "", false},
        {"<feed><item/></feed>", "", "", false},
        {"<feed><version>2.0</version>", "", "", true},
        {"", "", "", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.feed);
        QString error;
        const AppUpdater::Offer offer = AppUpdater::readFeed(c.feed, &error);
        EXPECT_EQ(offer.version, c.version);
        EXPECT_EQ(offer.url, c.url);
        EXPECT_EQ(!error.isEmpty(), c.error);
    }
}

TEST(AppUpdateFeed, VersionsCompareNumerically)
{
    struct Case
    {
        const char *a;
        const char *b;
        int sign;
    };
    // Missing parts count as zero, so 2.7 equals 2.7.0 and is below 2.7.1.
    const Case cases[] = {{"2.7.2", "2.7.2", 0}, {"2.10", "2.9", 1},   {"2.7", "2.7.0", 0},
                          {"2.7.1", "2.7", 1},   {"1.99", "2.0", -1}, {"3", "2.99.99", 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        const int result = AppUpdater::compareVersions(c.a, c.b);
        // Reduces the result to -1, 0 or 1, so compareVersions may return a value of another size.
        EXPECT_EQ((result > 0) - (result < 0), c.sign);
    }
}

} // namespace
