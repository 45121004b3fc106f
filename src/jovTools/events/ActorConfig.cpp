/*
 * Reads one actor's scene settings from XML and merges later settings over earlier ones. Merging
 * depends on telling an absent setting from a given one: empty texts count as absent, while
 * visibility carries its own flag.
 */
#include "jovTools/events/ActorConfig.h"

#include "jovTools/xml/jovXMLElement.h"

namespace jovTools {

namespace {

// True when the text begins with "T" or "t".
bool startsTrue(const jovString &text)
{
    const char c = text.GetChar(0);
    return c == 'T' || c == 't';
}

jovString childText(jovXMLElement *element, const char *name)
{
    jovXMLElement *child = element->getFirstChild(name);
    return child ? child->getValue() : jovString();
}

} // namespace

ActorConfig::ActorConfig() = default;

ActorConfig::ActorConfig(jovXMLElement *element)
{
    // Overrides the member default of true, so that an element without "Visible" leaves an earlier
    // configuration's visibility alone when merged into it.
    visibleSet = false;
    if (!element)
        return;
    jovXMLElement *rectElement = element->getFirstChild("Rect");
    if (!rectElement)
        rectElement = element->getFirstChild("ScreenRect");
    if (rectElement)
        rect = jovRect(rectElement, true);
    page = childText(element, "Page");
    if (jovXMLElement *reload = element->getFirstChild("ReloadHtml"))
        reloadHtml = startsTrue(reload->getValue());
    onLoadJavascript = childText(element, "OnLoadJavascript");
    model = childText(element, "Model");
    if (jovXMLElement *shown = element->getFirstChild("Visible")) {
        visible = startsTrue(shown->getValue());
        visibleSet = true;
    }
}

void ActorConfig::combineWithConfig(const ActorConfig &other)
{
    rect = other.rect;
    if (!other.page.IsEmpty())
        page = other.page;
    if (!other.model.IsEmpty())
        model = other.model;
    if (!other.onLoadJavascript.IsEmpty())
        onLoadJavascript = other.onLoadJavascript;
    if (other.visibleSet)
        visible = other.visible;
    // A missing "ReloadHtml" reads as true, just like an explicit true, so a later true cannot be
    // told apart and does not undo an earlier false.
    if (!other.reloadHtml)
        reloadHtml = false;
}

} // namespace jovTools
