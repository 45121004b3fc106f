// Listeners configured from their XML form.
#include "events_test_support.h"

#include "jovTools/events/ActionText.h"
#include "jovTools/events/Broadcaster.h"
#include "jovTools/events/Listener.h"
#include "jovTools/xml/jovXMLElement.h"

#include <gtest/gtest.h>

#include <memory>

using jovTools::Broadcaster;
using jovTools::jovString;
using jovTools::jovXMLElement;
using jovTools::Listener;
using eventstest::RecordingListener;

namespace {

// The returned pointer owns the parsed tree; listeners are handed only the raw pointer through
// get().
std::unique_ptr<jovXMLElement> parseEventsXml(const char *text)
{
    return std::unique_ptr<jovXMLElement>(jovXMLElement::createFromString(jovString(text), false, false));
}

class XmlListener : public RecordingListener
{
public:
    explicit XmlListener(jovXMLElement *element)
    {
        // Runs in the constructor body, after the recording members are built, so events can be
        // stored from the moment a name is registered.
        configureListenerWithXML(element);
    }
};

class ListenerXmlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The default model is static state, so a value left by another test would otherwise carry
        // over into this one.
        Broadcaster::setDefaultModel(jovString());
        Listener::setActionPerformer([this](const jovString &text) { performed.push_back(text); });
    }
    // The performer is static and captures this fixture; left in place, it would push into a
    // destroyed vector on a later broadcast.
    void TearDown() override { Listener::setActionPerformer(nullptr); }
    std::vector<jovString> performed;
};

TEST_F(ListenerXmlTest, ReadsModelNamesAndActions)
{
    auto xml = parseEventsXml("<Listener>"
                     "<ListenerModel>Beta</ListenerModel>"
                     "<ListenerEvent><EventName>SimulationStarted</EventName>"
                     "<Action>action=one*n=ValueForKey(model)</Action><Action>action=two</Action>"
                     "<Action>action=three*listenerevent=Mine</Action></ListenerEvent>"
                     "<ListenerEvent>SceneEntered</ListenerEvent>"
                     "</Listener>");
    ASSERT_TRUE(xml);
    XmlListener listener(xml.get());
    EXPECT_EQ(listener.getListenerModel(), jovString("Beta"));
    // Names are kept in lower case and in document order, whichever of the two entry forms they
    // came from.
    EXPECT_EQ(listener.getRegisteredEventNames(),
              (std::vector<jovString>{"simulationstarted", "sceneentered"}));
    // Lookup ignores case, and the stored text is still as written: ValueForKey(model) is resolved
    // only when the event arrives.
    EXPECT_EQ(listener.getListenerActions("SimulationStarted"),
              (std::vector<jovString>{"action=one*n=ValueForKey(model)", "action=two",
                                      "action=three*listenerevent=Mine"}));
    EXPECT_TRUE(listener.getListenerActions("sceneentered").empty());

    // The event's Model argument fills the placeholder, so n=ValueForKey(model) is performed as
    // n=beta, in lower case.
    Broadcaster::Broadcast("SimulationStarted::Model=Beta", "Beta");
    Broadcaster::Broadcast("SimulationStarted", "Alpha"); // another model's event
    // Sent without a model, this still reaches the listener bound to Beta. It has no actions, so
    // it shows up in names() but not in performed.
    Broadcaster::Broadcast("SceneEntered");
    // an action that names the event key itself is not given a second one
    EXPECT_EQ(performed, (std::vector<jovString>{"action=one*n=beta*listenerevent=simulationstarted",
                                                 "action=two*listenerevent=simulationstarted",
                                                 "action=three*listenerevent=Mine"}));
    EXPECT_EQ(listener.names(), (std::vector<jovString>{"simulationstarted", "sceneentered"}));
}

// The event's name goes into the text as a value: whatever it holds, it
// stays the value of the one argument that names the event.
TEST_F(ListenerXmlTest, TheEventsNameStaysTheValueOfItsArgument)
{
    // The XML entity decodes to a plain ampersand, so the registered name matches the text
    // broadcast below.
    auto xml = parseEventsXml("<Listener><ListenerEvent><EventName>Odd*Action=setdh&amp;dh=x?y=1</EventName>"
                              "<Action>action=two</Action></ListenerEvent></Listener>");
    ASSERT_TRUE(xml);
    XmlListener listener(xml.get());
    Broadcaster::Broadcast("Odd*Action=setdh&dh=x?y=1");
    const jovString name("odd*action=setdh&dh=x?y=1");
    // In action text '*' separates arguments and '=' ends a key. Inserted raw, this name would be
    // read as listenerevent=odd followed by a second action argument, so the expected text holds
    // the encoded form.
    EXPECT_EQ(performed, (std::vector<jovString>{jovString("action=two*listenerevent=") + vornik::ActionText::encode(name)}));
}

TEST_F(ListenerXmlTest, FindsTheListenerChildOrUsesTheElementItself)
{
    struct Case
    {
        const char *label;
        const char *xml;
        const char *model;
        std::vector<jovString> names;
    };
    // In the first case the Listener child is used alone and the entry beside it is ignored. In
    // the last, the model M is not taken over because there is no event entry, so the listener
    // stays at ALL_MODELS.
    const std::vector<Case> cases = {
        {"wrapped", "<Button><Listener><ListenerModel>M</ListenerModel><ListenerEvent>Go</ListenerEvent></Listener>"
                    "<ListenerEvent>Ignored</ListenerEvent></Button>",
         "M", {"go"}},
        {"inline", "<Button><ListenerEvent>Go</ListenerEvent><ListenerEvent>Stop</ListenerEvent></Button>",
         "ALL_MODELS", {"go", "stop"}},
        {"no model means every model", "<Listener><ListenerEvent>Go</ListenerEvent></Listener>", "ALL_MODELS",
         {"go"}},
        {"nothing to listen for", "<Listener><ListenerModel>M</ListenerModel></Listener>", "ALL_MODELS", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        auto xml = parseEventsXml(c.xml);
        ASSERT_TRUE(xml);
        XmlListener listener(xml.get());
        EXPECT_EQ(listener.getListenerModel(), jovString(c.model));
        EXPECT_EQ(listener.getRegisteredEventNames(), c.names);
    }
    // A null element is accepted and leaves the listener with its default model.
    XmlListener none(nullptr);
    EXPECT_EQ(none.getListenerModel(), jovString("ALL_MODELS"));
}

TEST_F(ListenerXmlTest, ReconfiguringReplacesActionsButKeepsRegistrations)
{
    auto first = parseEventsXml("<Listener><ListenerEvent><EventName>Go</EventName><Action>old</Action></ListenerEvent>"
                       "<ListenerEvent><EventName>Stop</EventName><Action>halt</Action></ListenerEvent></Listener>");
    // GO differs from the registered Go only in case, so it addresses the same entry instead of
    // adding another.
    auto second = parseEventsXml("<Listener><ListenerEvent>GO</ListenerEvent></Listener>");
    XmlListener listener(first.get());
    listener.configureListenerWithXML(second.get());
    // the plain entry clears the actions kept for its name; Stop's are emptied too
    EXPECT_TRUE(listener.getListenerActions("go").empty());
    EXPECT_TRUE(listener.getListenerActions("stop").empty());
    // The listener still hears the event but has no action left to run, so names() grows while
    // performed stays empty.
    Broadcaster::Broadcast("stop");
    EXPECT_EQ(listener.names(), std::vector<jovString>{"stop"}); // still registered
    EXPECT_TRUE(performed.empty());
}

TEST_F(ListenerXmlTest, LaterEntryOfTheSameNameWins)
{
    auto xml = parseEventsXml("<Listener>"
                     "<ListenerEvent><EventName>Go</EventName><Action>first</Action></ListenerEvent>"
                     "<ListenerEvent><EventName>go</EventName><Action>second</Action></ListenerEvent>"
                     "</Listener>");
    XmlListener listener(xml.get());
    // Both spellings fold to one key, and the second entry replaces the action list instead of
    // appending to it.
    EXPECT_EQ(listener.getListenerActions("go"), std::vector<jovString>{"second"});
    // Registering the name twice must leave one entry for this listener; a duplicate would deliver
    // the event, and perform the action, twice.
    EXPECT_EQ(Listener::getListenersForEvent("go").size(), 1u);
    Broadcaster::Broadcast("Go");
    EXPECT_EQ(performed, std::vector<jovString>{"second*listenerevent=go"});
}

} // namespace
