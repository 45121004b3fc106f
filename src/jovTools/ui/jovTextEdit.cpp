#include "jovTools/ui/jovTextEdit.h"

#include "jovTools/spatial/jovRect.h"
#include "jovTools/text/jovNumerics.h"
#include "jovTools/ui/jovClipboard.h"
#include "jovTools/ui/jovGraphicsTool.h"
#include "jovTools/values/jovPageAccess.h"
#include "jovTools/xml/jovXMLElement.h"

#include <QApplication>
#include <QDropEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMimeData>
#include <QPalette>
#include <QPointer>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

namespace jovTools {

namespace {

jovXMLElement *editElement(jovXMLElement *element, const char *name)
{
    return element->getFirstChild(name, "", "", false, false);
}

// A boolean of the description: true when the text begins with T or t.
bool editFlag(jovXMLElement *element, const char *name)
{
    jovXMLElement *found = editElement(element, name);
    return found && found->getBoolValue(false);
}

char editLetter(jovXMLElement *element, const char *name)
{
    jovXMLElement *found = editElement(element, name);
    return found ? found->getValue(false).ToLower().GetChar(0) : '\0';
}

bool isReturnKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// The keys a numbers-only edit lets through besides the characters of a
// number: those that move the cursor, select, delete or leave the field, as
// in any text field.
bool isEditingKey(int key)
{
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Backspace:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Escape:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
        return true;
    default:
        return false;
    }
}

bool isNumberCharacter(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-') || c == QLatin1Char('.');
}

bool isLineBreak(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::ParagraphSeparator
           || c == QChar::LineSeparator;
}

// The text as a one-line field takes it in: each run of line breaks between
// two lines becomes one blank, and a run at either end goes. One pass over
// the text, whatever the number of lines.
QString oneLine(const QString &text)
{
    QString line;
    line.reserve(text.size());
    bool betweenLines = false;
    for (const QChar c : text) {
        if (isLineBreak(c)) {
            betweenLines = !line.isEmpty();
            continue;
        }
        if (betweenLines)
            line += QLatin1Char(' ');
        betweenLines = false;
        line += c;
    }
    return line;
}

} // namespace

jovTextEdit::jovTextEdit(jovViewable *parent, jovGraphicsTool *, const jovString &id, bool numbersOnly,
                         bool multiLine)
    : QTextEdit(parent ? parent->getWidget() : nullptr), jovViewable(parent, this, nullptr),
      jovDataHolder(id, jovString(), false)
{
    addViewableType("jovTextEdit");
    jovClipboard::watchClipboard();
    followHistory();
    initTextEdit(multiLine);
    mNumbersOnly = numbersOnly;
    if (!id.IsEmpty()) {
        registerViewable(id, this, false);
        registerDataHolder(id, jovString());
    }
}

jovTextEdit::jovTextEdit(jovViewable *parent, jovGraphicsTool *, jovXMLElement *element)
    : QTextEdit(parent ? parent->getWidget() : nullptr), jovViewable(parent, this, nullptr),
      jovDataHolder(jovString(), jovString(), false)
{
    addViewableType("jovTextEdit");
    jovClipboard::watchClipboard();
    followHistory();
    initTextEdit(false);
    configureWithXML(element, nullptr);
}

jovTextEdit::~jovTextEdit()
{
    delegate = nullptr;
}

void jovTextEdit::configureWithXML(jovXMLElement *element, jovGraphicsTool *)
{
    if (!element)
        return;

    configureListenerWithXML(element);
    initTextEdit(editFlag(element, "MultiLine"));
    if (jovXMLElement *font = editElement(element, "Font"))
        setFont(font->getValue(false));
    setEditable(editLetter(element, "Editable") != 'f');
    if (jovXMLElement *sigFigs = editElement(element, "SigFigs"))
        mSigFigs = int(sigFigs->getValue(false).ToLong());
    else
        mSigFigs = 4;
    jovXMLElement *numOnly = editElement(element, "NumOnly");
    mNumbersOnly = numOnly && (numOnly->getValue(false).IsEmpty() || numOnly->getBoolValue(false));
    if (jovXMLElement *editId = editElement(element, "EditId"))
        editId->setName("ViewId");

    jovViewable::configureWithXML(element);
    registerDataHolder(getViewId(), jovString());

    if (jovXMLElement *start = editElement(element, "StartValue"))
        setText(start->getValue(false));
    else if (jovXMLElement *text = editElement(element, "Text"))
        setText(text->getValue(false));
    else
        setText(jovString());

    if (jovXMLElement *rect = editElement(element, "ScreenRect"))
        setRect(jovRect(rect));

    Qt::Alignment alignment;
    switch (editLetter(element, "HAlign")) {
    case 'l':
        alignment |= Qt::AlignLeft;
        break;
    case 'r':
        alignment |= Qt::AlignRight;
        break;
    default:
        alignment |= Qt::AlignHCenter;
    }
    switch (editLetter(element, "VAlign")) {
    case 't':
        alignment |= Qt::AlignTop;
        break;
    case 'b':
        alignment |= Qt::AlignBottom;
        break;
    default:
        alignment |= Qt::AlignVCenter;
    }
    setAlignment(alignment);

    jovXMLElement *visible = editElement(element, "Visible");
    showViewable(!visible || visible->getBoolValue(false));
    if (editFlag(element, "Transparent"))
        makeTransparent();
}

void jovTextEdit::initTextEdit(bool multiLine)
{
    mMultiLine = multiLine;
    setAcceptRichText(false);
    setTabChangesFocus(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    if (multiLine) {
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setLineWrapMode(QTextEdit::WidgetWidth);
        setWordWrapMode(QTextOption::WordWrap);
    } else {
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setLineWrapMode(QTextEdit::NoWrap);
        setWordWrapMode(QTextOption::NoWrap);
    }
}

void jovTextEdit::setFont(jovString fontName)
{
    setViewableFont(fontName);
    jovFontConfig config;
    jovGraphicsTool *tool = jovGraphicsTool::sGraphicsTool;
    if (!tool || !tool->getFontConfig(fontName, &config))
        return;
    QTextEdit::setFont(config.toNativeFont());
    setTextColor(config.color.toNativeColor());
}

void jovTextEdit::setEditable(bool editable)
{
    setEnabled(editable);
    setReadOnly(!editable);
    setTextInteractionFlags(editable ? Qt::TextEditorInteraction : Qt::NoTextInteraction);
}

bool jovTextEdit::setText(jovString text, bool pagesText)
{
    if (mNumbersOnly && !text.IsEmpty())
        text = jovSigFig(float(text.ToDouble()), mSigFigs);
    mTookInData = true;
    const Qt::Alignment alignment = this->alignment();
    // A page's markup is shown as written, never drawn. The text begins a
    // history of its own (its writer marks it once it is in): the alignment
    // is no step to undo.
    if (pagesText)
        QTextEdit::setPlainText(text.toQString());
    else
        QTextEdit::setText(text.toQString());
    document()->setUndoRedoEnabled(false);
    setAlignment(alignment);
    document()->setUndoRedoEnabled(true);
    return true;
}

jovString jovTextEdit::getText() const
{
    return jovString(toPlainText());
}

void jovTextEdit::makeTransparent()
{
    QPalette palette = this->palette();
    palette.setBrush(QPalette::All, backgroundRole(), QBrush(Qt::transparent));
    setPalette(palette);
    viewport()->setAutoFillBackground(false);
    setFrameStyle(QFrame::NoFrame);
}

void jovTextEdit::setTextAlignment(jovTextAlignment alignment)
{
    switch (alignment) {
    case jovTextAlignLeft:
        setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        break;
    case jovTextAlignCenter:
        setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        break;
    case jovTextAlignRight:
        setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        break;
    case jovTextAlignJustified:
        setAlignment(Qt::AlignJustify | Qt::AlignVCenter);
        break;
    default:
        setAlignment(Qt::AlignCenter);
    }
}

bool jovTextEdit::keepsNumber(const QString &typed) const
{
    int points = 0;
    for (const QChar c : typed) {
        if (!isNumberCharacter(c))
            return false;
        points += c == QLatin1Char('.') ? 1 : 0;
    }
    if (points == 0)
        return true;
    // What is typed replaces the selection: a point there does not count.
    const QTextCursor cursor = textCursor();
    const QString text = toPlainText();
    const int kept = int(text.leftRef(cursor.selectionStart()).count(QLatin1Char('.'))
                         + text.midRef(cursor.selectionEnd()).count(QLatin1Char('.')));
    return points + kept <= 1;
}

bool jovTextEdit::passesNumbersOnly(int key, bool control) const
{
    // Shortcuts (select all, copy, cut, paste, undo) type no character;
    // pasted text is checked when it arrives.
    if (control || isEditingKey(key))
        return true;
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return true;
    if (key == Qt::Key_Minus)
        return true;
    return key == Qt::Key_Period && keepsNumber(QStringLiteral("."));
}

bool jovTextEdit::onKeyPress(int key, bool, bool control)
{
    if (mNumbersOnly && !passesNumbersOnly(key, control))
        return true;
    if (!mMultiLine && isReturnKey(key)) {
        if (delegate)
            delegate->onEnterReturnKey(this);
        return true;
    }
    if (delegate) {
        if (key == Qt::Key_Tab)
            delegate->onTabKey(this);
        else if (isReturnKey(key))
            delegate->onEnterReturnKey(this);
        else
            delegate->onChar(char(key & 0xff), this);
    }
    return false;
}

bool jovTextEdit::replacesWholeText() const
{
    const QTextCursor cursor = textCursor();
    const int length = toPlainText().size();
    return length == 0 || (cursor.selectionStart() == 0 && cursor.selectionEnd() >= length);
}

void jovTextEdit::forgetPageText()
{
    if (!writtenByPage())
        return;
    markWriter(false);
    if (!writtenByPage()) {
        document()->clearUndoRedoStacks();
        mHistoryMarks.clear();
        mHistorySteps = 0;
    }
}

void jovTextEdit::followHistory()
{
    QTextDocument *text = document();
    QObject::connect(text, &QTextDocument::undoCommandAdded, this, [this] {
        // A new state: those that could have been redone are gone, the state
        // left has the mark the text has until now, and so has the new one
        // (a paste notes its own once it is in).
        const size_t steps = size_t(document()->availableUndoSteps());
        const bool mark = writtenByPage();
        mHistoryMarks.resize(steps, mark);
        if (mHistorySteps < steps)
            mHistoryMarks[mHistorySteps] = mark;
        mHistoryMarks.push_back(mark);
        mHistorySteps = steps;
        mNewHistoryStep = true;
    });
    QObject::connect(text, &QTextDocument::contentsChanged, this, [this] {
        QTextDocument *text = document();
        const size_t steps = size_t(text->availableUndoSteps());
        const bool newStep = mNewHistoryStep;
        mNewHistoryStep = false;
        if (!text->isUndoAvailable() && !text->isRedoAvailable()) {
            // A history begun anew (a text set as a whole).
            mHistoryMarks.clear();
            mHistorySteps = 0;
            return;
        }
        if (newStep || steps == mHistorySteps)
            return;
        // Undone or redone (by key, menu or command): the state left keeps
        // the mark its text had, and the text is again what it was in the
        // state reached, and so is its mark.
        noteHistoryMark();
        mHistorySteps = steps;
        ++mHistoryMoves;
        if (steps < mHistoryMarks.size())
            markWriter(mHistoryMarks[steps]);
    });
}

void jovTextEdit::noteHistoryMark()
{
    if (mHistoryMarks.size() <= mHistorySteps)
        mHistoryMarks.resize(mHistorySteps + 1, writtenByPage());
    mHistoryMarks[mHistorySteps] = writtenByPage();
}

void jovTextEdit::keyPressEvent(QKeyEvent *event)
{
    // Before the key's own handling, which may leave the field (Enter).
    mTypedIn = true;
    QPointer<jovTextEdit> alive(this);
    const bool wholeText = replacesWholeText();
    const QString before = toPlainText();
    const unsigned historyMoves = mHistoryMoves;
    mTookInData = false;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (onKeyPress(event->key(), modifiers & Qt::ShiftModifier, modifiers & (Qt::ControlModifier | Qt::MetaModifier)))
        event->accept();
    else
        QTextEdit::keyPressEvent(event);
    // Undoing and redoing bring back a text with the mark it had.
    if (!alive || mTookInData || mHistoryMoves != historyMoves)
        return;
    // The student's typing that leaves nothing of the text before is the
    // student's text.
    const QString after = toPlainText();
    if (after != before && (after.isEmpty() || wholeText))
        forgetPageText();
    noteHistoryMark();
}

void jovTextEdit::insertFromMimeData(const QMimeData *source)
{
    mTypedIn = true;
    mTookInData = true;
    const bool pages =
        pageaccess::inPageScope() || mDropFromPage || jovClipboard::holdsPageText(source);
    const bool wholeText = replacesWholeText();
    const QString before = toPlainText();
    if (!source)
        return;
    // Only the plain text is taken, in the field's own look: a rich version
    // could hold anything (a page's heading, pictures). A one-line field
    // takes it as one line.
    const QString text = mMultiLine ? source->text() : oneLine(source->text());
    // No text (a picture, or line breaks alone): nothing is pasted, and the
    // selection stays.
    if (text.isEmpty() || (mNumbersOnly && !keepsNumber(text)))
        return;
    // Typed into the paragraph as it stands, the text keeps its alignment.
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.insertText(text);
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
    if (pages)
        markWriter(true);
    else if (wholeText && toPlainText() != before)
        forgetPageText();
    noteHistoryMark();
}

QMimeData *jovTextEdit::createMimeDataFromSelection() const
{
    return jovClipboard::markSelection(QTextEdit::createMimeDataFromSelection(), writtenByPage());
}

void jovTextEdit::mousePressEvent(QMouseEvent *event)
{
    // The middle button's press is the field's, as in any text field: no
    // view it lies in takes it for its menu.
    if (event->button() == Qt::MiddleButton && !isReadOnly()) {
        event->accept();
        return;
    }
    QTextEdit::mousePressEvent(event);
}

void jovTextEdit::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::MiddleButton || isReadOnly()) {
        QTextEdit::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    // The selection goes in where the button was released, as a paste.
    const QMimeData *selection = jovClipboard::selection();
    if (!selection)
        return;
    setTextCursor(cursorForPosition(event->pos()));
    insertFromMimeData(selection);
}

void jovTextEdit::dropEvent(QDropEvent *event)
{
    mDropFromPage = jovClipboard::isWebPageWidget(qobject_cast<QWidget *>(event->source()));
    QTextEdit::dropEvent(event);
    mDropFromPage = false;
}

void jovTextEdit::focusInEvent(QFocusEvent *event)
{
    QTextEdit::focusInEvent(event);
    if (delegate)
        delegate->onGainFocus(this);
}

void jovTextEdit::focusOutEvent(QFocusEvent *event)
{
    QTextEdit::focusOutEvent(event);
    mLossReported = true;
    mTypedIn = false;
    if (delegate)
        delegate->onLoseFocus(this);
}

void jovTextEdit::leaveField()
{
    QPointer<jovTextEdit> alive(this);
    mLossReported = false;
    mTypedIn = false;
    clearFocus();
    if (alive && !mLossReported && delegate)
        delegate->onLoseFocus(this);
}

jovTextEdit *jovTextEdit::editBeingTypedIn(const QWidget *window)
{
    if (!window)
        return nullptr;
    auto *focused = dynamic_cast<jovTextEdit *>(QApplication::focusWidget());
    if (focused && focused->window() == window)
        return focused;
    // A window that is not the active one moves its focus without focus
    // events: the field typed in since it was left is the one.
    for (QTextEdit *edit : window->findChildren<QTextEdit *>()) {
        auto *field = dynamic_cast<jovTextEdit *>(edit);
        if (field && field->mTypedIn)
            return field;
    }
    return nullptr;
}

bool jovTextEdit::leaveFieldBeingTypedIn(const QWidget *window)
{
    // A field whose loss was reported since it was last typed in (a menu's
    // popup took the keyboard for a while) has nothing left to apply.
    jovTextEdit *edit = editBeingTypedIn(window);
    if (!edit || !edit->mTypedIn)
        return false;
    edit->leaveField();
    return true;
}

void jovTextEdit::saveViewableSubclassData(jovXMLElement *, jovSavedImages *) {}

jovString jovTextEdit::getViewableSaveType()
{
    return "View";
}

jovString jovTextEdit::getSpeakableText(bool *)
{
    return getText();
}

jovString jovTextEdit::getData()
{
    return jovDataHolder::inertText(getText());
}

void jovTextEdit::setData(jovString data)
{
    // Its writer marked it before it came in.
    setText(data, writtenByPage());
}

} // namespace jovTools
