#include "ui/shell/InfoView.h"

#include "action/ApplicationActions.h"
#include "app/lab/LabHost.h"
#include "jovTools/events/ActionText.h"
#include "jovTools/files/jovTextFile.h"
#include "jovTools/ui/jovView.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/xml/jovXMLElement.h"
#include "ui/landscape/DrawTool.h"
#include "ui/shell/InfoViewParent.h"

#include <QChildEvent>
#include <QHideEvent>
#include <QMouseEvent>
#include <QString>
#include <QVector>

#include <cmath>
#include <cstring>
#include <utility>

namespace vornik {

using jovTools::jovPosition;
using jovTools::jovRect;
using jovTools::jovString;
using jovTools::jovViewable;
using jovTools::jovXMLElement;

namespace {

int sInfoViewCounter = 0;

// Stores the text exactly as it stands (no entity decoding).
void setRawValue(jovXMLElement *element, const jovString &text)
{
    element->setValue(jovString("<![CDATA[") + text + "]]>");
}

} // namespace

// ---------------------------------------------------------------------------
// the template holder

InfoViewParent::InfoViewParent() = default;

InfoViewParent::~InfoViewParent() = default;

void InfoViewParent::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    for (jovXMLElement *templ : element->getChildren(jovString("InfoViewTemplate"))) {
        for (jovXMLElement *id : templ->getChildren(jovString("TemplateId")))
            mTemplates[id->getValue(false)].reset(templ->cloneElement());
    }
}

void InfoViewParent::clearInfoViewTemplates()
{
    mTemplates.clear();
}

jovXMLElement *InfoViewParent::getInfoViewTemplate(const jovString &templateId) const
{
    const auto it = mTemplates.find(templateId);
    return it == mTemplates.end() ? nullptr : it->second.get();
}

jovString InfoViewParent::escapeHtml(const jovString &text)
{
    const QByteArray &bytes = text.toByteArray();
    QByteArray out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        switch (c) {
        case '&': out.append("&amp;"); break;
        case '<': out.append("&lt;"); break;
        case '>': out.append("&gt;"); break;
        case '"': out.append("&quot;"); break;
        case '\'': out.append("&#39;"); break;
        default: out.append(c); break;
        }
    }
    return jovString(out);
}

int InfoViewParent::getNextInfoViewNumber()
{
    return sInfoViewCounter + 1;
}

namespace {

// Whether the "action=" at `at` starts a word of the template: no letter,
// digit or "_" comes right before it (it stands at the text's start, or after
// a quote mark, an entity such as "&quot;", a bracket, "?", "&", a blank, a
// tag's end...). After a letter, digit or "_" ("Reaction=", "Fraction=") it
// is part of a word of the text shown.
bool startsActionText(const QByteArray &bytes, int at)
{
    if (at == 0)
        return true;
    // The character before it, a letter of any script included ("Réaction=").
    int start = at - 1;
    while (start > 0 && at - start < 4 && (static_cast<unsigned char>(bytes.at(start)) & 0xC0) == 0x80)
        --start;
    const QString before = QString::fromUtf8(bytes.constData() + start, at - start);
    if (before.isEmpty())
        return true;
    const QVector<uint> characters = before.toUcs4();
    const uint last = characters.isEmpty() ? 0 : characters.last();
    return !(QChar::isLetterOrNumber(last) || last == '_');
}

// The character an HTML entity at the start of the text stands for (the
// page reads "&#39;" in an attribute as "'"), with the entity's length; 0
// when the text starts with none.
char entityCharacter(const QByteArray &text, int *length)
{
    static const std::pair<const char *, char> kEntities[] = {
        {"&#39;", '\''}, {"&apos;", '\''}, {"&quot;", '"'}, {"&#34;", '"'},
        {"&lt;", '<'},    {"&gt;", '>'},     {"&amp;", '&'},  {"&#38;", '&'},
    };
    for (const auto &entity : kEntities) {
        if (text.startsWith(entity.first)) {
            *length = int(std::strlen(entity.first));
            return entity.second;
        }
    }
    return 0;
}

// The quote marks the action text names ("quotestring=<mark>" at the start
// of one of its words, the mark running to the next separator, an entity
// read as the page reads it), joined: each of their characters is kept out
// of the values put into it.
jovString namedQuoteMarks(const QByteArray &action)
{
    static const QByteArray kQuoteString("quotestring=");
    jovString marks;
    for (int at = action.indexOf(kQuoteString); at >= 0; at = action.indexOf(kQuoteString, at + 1)) {
        const char before = at > 0 ? action.at(at - 1) : '*';
        if (before != '*' && before != '&' && before != ';')
            continue;
        int end = at + kQuoteString.size();
        while (end < action.size() && action.at(end) != '*') {
            int length = 0;
            if (const char c = entityCharacter(action.mid(end), &length)) {
                if (c == '&')
                    break; // a link's separator
                marks += c;
                end += length;
                continue;
            }
            if (action.at(end) == '&')
                break;
            marks += action.at(end);
            ++end;
        }
    }
    return marks;
}

} // namespace

jovString InfoViewParent::expandTemplateText(const jovString &text)
{
    // Action text starts with an "action=" that starts a word and runs to
    // the end of the attribute holding it (the quote mark that opened the
    // attribute) or of the element text holding it (the next tag). A value
    // expanded there is written as escape words, so that it stays the value
    // of its one argument: it never becomes another argument or another
    // action, nor changes how the text splits, also where the text names a
    // quote mark of its own. Elsewhere values are shown as they are.
    const QByteArray &bytes = text.toByteArray();
    jovString out;
    int from = 0;
    while (true) {
        int at = bytes.indexOf("action=", from);
        while (at >= 0 && !startsActionText(bytes, at))
            at = bytes.indexOf("action=", at + 1);
        // Student-typed values show as text and never end a CDATA section.
        out += jovTools::jovDataHolder::replaceDataTagsWithData(text.Sub(from, at < 0 ? -1 : at - from), escapeHtml);
        if (at < 0)
            break;
        // What holds the action text: the nearest quote mark or tag end before it.
        char closer = '<';
        for (int back = at - 1; back >= from; --back) {
            const char c = bytes.at(back);
            if (c == '"' || c == '\'' || c == '>') {
                closer = c == '>' ? '<' : c;
                break;
            }
        }
        int end = bytes.indexOf(closer, at);
        if (end < 0)
            end = bytes.size();
        const jovString marks = namedQuoteMarks(bytes.mid(at, end - at));
        const auto inAction = [&marks](const jovString &value) {
            return escapeHtml(ActionText::encodeWithMark(value, marks));
        };
        out += jovTools::jovDataHolder::replaceDataTagsWithData(text.Sub(at, end - at), inAction);
        from = end;
    }
    return out;
}

jovXMLElement *InfoViewParent::prepareInfoViewElement(const jovString &templateId)
{
    jovXMLElement *templ = getInfoViewTemplate(templateId);
    if (!templ)
        return nullptr;
    jovXMLElement *copy = templ->cloneElement();
    while (jovXMLElement *old = copy->getFirstChild("ViewId")) {
        copy->removeElement(old);
        delete old;
    }
    const jovString id = jovString("GEN_INFO_VIEW_ID_") + jovString::stringFromInt(++sInfoViewCounter);

    // The page made of a page's file, or of a page's values, is a page's
    // text: its source carries the mark (HtmlView writes its file).
    const jovTools::jovDataHolder::PageTextWatch pageValues;
    bool pageFile = false;
    if (!copy->getFirstChild("HtmlSrc")) {
        if (jovXMLElement *file = copy->getFirstChild("HtmlSrcFile")) {
            jovString path = LabHost::get()->getCurrentLabPath() + "/" + file->getValue(false);
            jovString text;
            if (jovTools::jovTextFile::readTextFromFile(path, &text)) {
                auto *source = new jovXMLElement(jovString("HtmlSrc"));
                setRawValue(source, text);
                copy->addElement(source);
                pageFile = appactions::pageCouldHaveWritten(path);
            }
        }
    }

    std::vector<jovXMLElement *> elements;
    copy->getAllChildrenRecursive(elements);
    for (jovXMLElement *element : elements) {
        const jovString text = element->getValue(false);
        jovString result = expandTemplateText(text);
        result.Replace(jovString("INFO_VIEW_ID"), id);
        if (result != text)
            setRawValue(element, result);
    }
    // Added after the pass: the generated id holds "INFO_VIEW_ID" itself.
    copy->addElement(new jovXMLElement(jovString("ViewId"), id));
    jovXMLElement *source = copy->getFirstChild("HtmlSrc");
    if (source && (pageFile || pageValues.tookIn()))
        source->setAttributeValue("page", "yes");
    return copy;
}

InfoView *InfoViewParent::createInfoView(jovViewable *parent, const jovPosition &point, const jovString &templateId)
{
    std::unique_ptr<jovXMLElement> copy(prepareInfoViewElement(templateId));
    if (!copy)
        return nullptr;
    auto *tool = parent ? dynamic_cast<DrawTool *>(parent->getDrawTool()) : nullptr;
    if (!tool)
        tool = DrawTool::getDrawTool();
    auto *view = new InfoView(parent, tool, copy.get());
    if (parent && parent->isViewableType("jovView")) {
        if (auto *drawn = dynamic_cast<jovTools::jovView *>(parent))
            QObject::connect(drawn, &jovTools::jovView::mousePressed, view, &InfoView::onParentClicked);
    }
    view->placeWithinParent(point, 5);
    view->bringFront();
    view->showViewable(true);
    view->setFocus(Qt::OtherFocusReason);
    return view;
}

// ---------------------------------------------------------------------------
// the info view

InfoView::InfoView(jovViewable *parent, DrawTool *tool, jovXMLElement *element)
    : HtmlViewWebEngine(parent, tool, nullptr), jovViewCoverResponder(nullptr)
{
    addViewableType("InfoView");
    if (element)
        InfoView::configureWithXML(element);
}

InfoView::~InfoView() = default;

void InfoView::configureWithXML(jovXMLElement *element)
{
    if (!element)
        return;
    if (jovXMLElement *flag = element->getFirstChild("DeleteOnClickParent"))
        mDeleteOnClickParent = flag->getBoolValue(false);
    if (jovXMLElement *flag = element->getFirstChild("DeleteOnClickSelf"))
        mDeleteOnClickSelf = flag->getBoolValue(false);
    if (jovXMLElement *flag = element->getFirstChild("DragOnClickSelf"))
        mDragOnClickSelf = flag->getBoolValue(false);
    if (mDeleteOnClickSelf)
        showViewCover();
    HtmlViewWebEngine::configureWithXML(element);
}

bool InfoView::placeRect(int width, int height, const jovPosition &point, int gap, const jovRect *client,
                         jovRect *result)
{
    bool fits = true;
    float left = point.x - float(width / 2);
    float right = left + float(width);
    float bottom = point.y - float(gap);
    float top = bottom - float(height);
    if (client) {
        const float clientBottom = client->maxPoint.y;
        if (top < 0.0f) {
            top = point.y + float(gap);
            bottom = top + float(height);
        }
        if (bottom > clientBottom) {
            if (point.y > clientBottom - point.y) {
                top = 0.0f;
                bottom = float(height);
            } else {
                top = clientBottom - float(height);
                bottom = clientBottom;
            }
            fits = false;
        }
        if (left <= -1.0f) {
            const float shift = std::trunc(-left);
            left += shift;
            right += shift;
        }
        const float excess = right - client->maxPoint.x;
        if (excess >= 1.0f) {
            const float shift = std::trunc(excess);
            left -= shift;
            right -= shift;
        }
        if (left < 0.0f)
            fits = false;
    }
    *result = jovRect(left, right, top, bottom);
    return fits;
}

bool InfoView::placeWithinParent(const jovPosition &point, int gap)
{
    const jovRect current = getRect();
    jovViewable *parent = getViewableParent();
    jovRect client;
    if (parent)
        client = parent->getClientRect();
    jovRect place;
    const bool fits = placeRect(int(current.width()), int(current.height()), point, gap, parent ? &client : nullptr,
                                &place);
    setRect(place);
    return fits;
}

void InfoView::clearInfoViews(jovViewable *view)
{
    if (!view)
        return;
    for (jovViewable *child : view->getViewableChildren("InfoView")) {
        if (auto *info = dynamic_cast<InfoView *>(child)) {
            info->showViewable(false);
            // A view that never showed gets no hide event.
            if (!info->mHidden)
                info->onHide();
        } else {
            child->showViewable(false);
        }
    }
}

void InfoView::onParentClicked()
{
    if (!mDeleteOnClickParent)
        return;
    showViewable(false);
    if (!mHidden)
        onHide();
}

void InfoView::onViewCoverClicked()
{
    showViewable(false);
    if (!mHidden)
        onHide();
}

void InfoView::onHide()
{
    if (mHidden)
        return;
    mHidden = true;
    // The cover must never call a deleted view.
    hideViewCover();
    deleteLater();
}

void InfoView::hideEvent(QHideEvent *event)
{
    HtmlViewWebEngine::hideEvent(event);
    if (!event->spontaneous())
        onHide();
}

void InfoView::onMouseDown(jovPosition point, bool, bool, jovTools::jovView *)
{
    mPressPoint = mapToGlobal(point);
    if (mDragOnClickSelf) {
        mDragStartRect = getRect();
        mDragging = true;
    }
}

void InfoView::onMouseDrag(jovPosition point, bool, bool, jovTools::jovView *)
{
    if (!mDragging)
        return;
    const jovPosition now = mapToGlobal(point);
    jovRect moved = mDragStartRect + jovPosition(now.x - mPressPoint.x, now.y - mPressPoint.y);
    if (jovViewable *parent = getViewableParent())
        moved.fitWithin(parent->getClientRect(), true, true);
    setRect(moved);
}

void InfoView::onMouseUp(jovPosition point, bool, bool, jovTools::jovView *)
{
    mDragging = false;
    if (!mDeleteOnClickSelf)
        return;
    const jovPosition release = mapToGlobal(point);
    if (release.x == mPressPoint.x && release.y == mPressPoint.y) {
        showViewable(false);
        if (!mHidden)
            onHide();
    }
}

bool InfoView::eventFilter(QObject *watched, QEvent *event)
{
    auto *child = qobject_cast<QWidget *>(watched);
    if (child && child->parentWidget() == this && event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint local = child->mapTo(this, mouse->localPos().toPoint());
        onMouseDown(jovPosition(float(local.x()), float(local.y())), mouse->modifiers() & Qt::ShiftModifier,
                    mouse->modifiers() & Qt::ControlModifier, nullptr);
    }
    return HtmlViewWebEngine::eventFilter(watched, event);
}

} // namespace vornik
