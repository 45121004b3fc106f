#include "ui/html/HtmlQtBridge.h"

namespace vornik {

HtmlQtBridge::HtmlQtBridge(HtmlView *view) : QObject(nullptr), mView(view) {}

HtmlQtBridge::~HtmlQtBridge() = default;

jovTools::jovString HtmlQtBridge::getJavascriptCallbackFunction(const jovTools::jovString &event) const
{
    auto it = mCallbackFunctions.find(event);
    return it == mCallbackFunctions.end() ? jovTools::jovString() : it->second;
}

void HtmlQtBridge::setJavascriptCallbackFunction(const jovTools::jovString &event,
                                                 const jovTools::jovString &function)
{
    mCallbackFunctions[event.ToLower()] = function;
}

} // namespace vornik
