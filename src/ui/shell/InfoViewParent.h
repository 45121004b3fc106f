#pragma once
// The holder of pop-up info-view templates, mixed into the lab's panels,
// floating windows, page views, graphs, the landscape and the map. It files
// the "InfoViewTemplate" children of the element given to configureWithXML
// under each of their "TemplateId" texts (a later template with the same id
// replaces the earlier one) and makes info views from them: small HTML
// bubbles placed beside a point of a parent view (InfoView).
//
// A template is prepared before the view is made from it: its "ViewId"
// becomes "GEN_INFO_VIEW_ID_" and a counter (from 1, one per info view made
// in this run); an "HtmlSrcFile" (a file of the current lab, used only when
// there is no "HtmlSrc") becomes its "HtmlSrc"; in every element's text the
// data-holder tags are expanded and "INFO_VIEW_ID" is replaced by the
// generated id. Values put in from data holders are HTML-escaped: they are
// typed by students and shown in a page that can perform actions, so they
// show as text and cannot end a CDATA section; the template's own markup
// stays as written.
// Main thread only.

#include "jovTools/spatial/jovPosition.h"
#include "jovTools/text/jovString.h"

#include <map>
#include <memory>

namespace jovTools {
class jovViewable;
class jovXMLElement;
} // namespace jovTools

namespace vornik {

class InfoView;

class InfoViewParent
{
public:
    InfoViewParent();
    virtual ~InfoViewParent();

    InfoViewParent(const InfoViewParent &) = delete;
    InfoViewParent &operator=(const InfoViewParent &) = delete;

    // Files a copy of every "InfoViewTemplate" child under each of its
    // "TemplateId" texts; nothing for a null element.
    void configureWithXML(jovTools::jovXMLElement *element);
    // Deletes every template.
    void clearInfoViewTemplates();
    // The template filed under the id; null when none.
    jovTools::jovXMLElement *getInfoViewTemplate(const jovTools::jovString &templateId) const;
    const std::map<jovTools::jovString, std::unique_ptr<jovTools::jovXMLElement>> &getInfoViewTemplates() const
    {
        return mTemplates;
    }

    // An info view over the parent at the point (parent client coordinates)
    // from the template with the id, shown, in front and with the keyboard
    // focus; null when no template has the id.
    InfoView *createInfoView(jovTools::jovViewable *parent, const jovTools::jovPosition &point,
                             const jovTools::jovString &templateId);

    // The prepared copy of the template with the id (the caller owns it; it
    // takes the next generated id); null when no template has the id.
    jovTools::jovXMLElement *prepareInfoViewElement(const jovTools::jovString &templateId);

    // HTML-escapes the text: & < > " and ' become entities.
    static jovTools::jovString escapeHtml(const jovTools::jovString &text);
    // A template's text with its data-holder tags replaced by their values,
    // HTML-escaped; in the action text it holds (from an "action=" that
    // starts a word up to the end of its attribute or text) each value is
    // also written as escape words (ActionText::encodeWithMark, with the
    // quote marks the action text names), so that it stays the value of its
    // one argument.
    static jovTools::jovString expandTemplateText(const jovTools::jovString &text);
    // The number the next generated id gets.
    static int getNextInfoViewNumber();

private:
    std::map<jovTools::jovString, std::unique_ptr<jovTools::jovXMLElement>> mTemplates;
};

} // namespace vornik
