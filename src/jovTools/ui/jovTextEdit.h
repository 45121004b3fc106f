#pragma once
// The toolkit's text field: a QTextEdit that is also a viewable and a data
// holder. It shows one line or several, is editable or read-only, and can
// accept only numbers, which it writes with a number of significant figures.
// Keys and focus changes go to a delegate. Other code reads and writes its
// text through the data-holder registry under the edit's ViewId (empty
// group); the value is read live from the document, which is the only copy
// of the text. The text is a page's (writtenByPage) once a page's text gets
// in: written in a page's scope or from a page's text, pasted by a page, or
// pasted or dropped from what came from a page (see jovClipboard); it is the
// student's again once the student's typing or paste, or the lab's write,
// replaces all of it. Each state of the undo history keeps the mark its text
// had: undoing and redoing bring both back together. Pasted and dropped text
// goes in as plain text, in the field's own look and its paragraph's
// alignment. A one-line field takes what is pasted or dropped into it as one
// line: each run of line breaks within it becomes one blank, and a run at
// either end of it goes. A text set into the field (setText, setData) is
// kept as set, its lines too. A middle-click in an editable field pastes
// the selection (see jovClipboard::selection) where it is released.
// Main thread only.

#include "jovTools/text/jovString.h"
#include "jovTools/ui/jovViewable.h"
#include "jovTools/values/jovDataHolder.h"

#include <QTextEdit>

#include <vector>

class QDropEvent;
class QFocusEvent;
class QMimeData;
class QKeyEvent;
class QMouseEvent;

namespace jovTools {

class jovGraphicsTool;
class jovTextEdit;
class jovXMLElement;

// Told what the user does in a text edit.
class jovTextEditDelegate
{
public:
    virtual void onEnterReturnKey(jovTextEdit *edit) = 0;
    virtual void onTabKey(jovTextEdit *edit) = 0;
    // Any other key that reaches the edit: the low 8 bits of its key code.
    virtual void onChar(char key, jovTextEdit *edit) = 0;
    virtual void onLoseFocus(jovTextEdit *edit) = 0;
    virtual void onGainFocus(jovTextEdit *edit) = 0;

protected:
    ~jovTextEditDelegate() = default;
};

enum jovTextAlignment : int {
    jovTextAlignLeft = 0,
    jovTextAlignCenter = 1,
    jovTextAlignRight = 2,
    jovTextAlignJustified = 3,
};

class jovTextEdit : public QTextEdit, public jovViewable, public jovDataHolder
{
public:
    // A field under the parent's widget, drawing with the parent's tool (the
    // tool argument is not used). With a non-empty id it is registered as a
    // viewable and as a data holder of the empty group under that id.
    jovTextEdit(jovViewable *parent, jovGraphicsTool *tool, const jovString &id, bool numbersOnly, bool multiLine);
    // A one-line field configured from the description (see configureWithXML).
    jovTextEdit(jovViewable *parent, jovGraphicsTool *tool, jovXMLElement *element);
    // Forgets the delegate; leaves the data-holder and view registries.
    ~jovTextEdit() override;

    // Reads, in this order: "Listener", "MultiLine", "Font", "Editable"
    // (read-only when it begins with "f" or "F"), "SigFigs" (4), "NumOnly"
    // (an empty element counts as true), "EditId" (renamed "ViewId" in the
    // element itself), the common viewable settings, then registers the data
    // holder under the ViewId, sets "StartValue" (else "Text") as the text,
    // applies "ScreenRect" again, "HAlign" and "VAlign" ("l"/"r" and "t"/"b"
    // by first letter, otherwise centred), "Visible" and "Transparent".
    // Texts are taken as written. The tool is not used; null does nothing.
    void configureWithXML(jovXMLElement *element, jovGraphicsTool *tool);

    // One line (no wrapping, no vertical scroll bar) or several (word wrap,
    // a vertical scroll bar as needed); Tab moves the focus in both.
    void initTextEdit(bool multiLine);
    // The named font of the global drawing tool, with its colour as the text
    // colour; an unknown name only changes the viewable's font name.
    void setFont(jovString fontName);
    // Editable, or read-only, disabled and without text interaction.
    void setEditable(bool editable);
    // Sets the text. A page's text (`pagesText`) is plain text in the
    // field's own look: its markup is shown as written. The lab's own text is
    // shown as rich text when it looks like HTML, as it always was. In
    // numbers-only mode a non-empty text is read as a number (0 when it is
    // none) and written with the significant figures. The text is kept as
    // set, its line breaks too, also in a one-line field (a table's rows
    // stay rows). The paragraph keeps its alignment, and the text begins a
    // history of its own. Always true.
    bool setText(jovString text, bool pagesText = false);
    jovString getText() const;
    // No background and no frame.
    void makeTransparent();
    // Aligns the current paragraph, vertically centred; any other value
    // centres it.
    void setTextAlignment(jovTextAlignment alignment);
    // The key rules; true when the key is used up. A numbers-only edit lets
    // through digits, "-", a decimal point while the text (less the selection
    // it replaces) holds none, the keys that move, select and delete, and any
    // key with Control (shortcuts). The shift flag is not used.
    bool onKeyPress(int key, bool shift, bool control);

    // Leaves the field as a change of focus does: it gives up the keyboard
    // focus, and its delegate hears of the loss once, also when no focus
    // event comes (the field had no focus of the application's).
    void leaveField();
    // The text edit of the window that is being typed in, or null: the one
    // with the application's keyboard focus when it lies in the window, else
    // one typed in since it was last left (the window was not the active
    // one, so a click moved its focus without telling the field).
    static jovTextEdit *editBeingTypedIn(const QWidget *window);
    // Leaves the field of the window being typed in, when there is one and
    // it was typed in since its loss of focus was last reported, so that an
    // action started now sees what the field shows; whether there was one. A
    // page's command link, a menu item and a bound key start their actions
    // this way (a button's click leaves the field being typed in whatever).
    static bool leaveFieldBeingTypedIn(const QWidget *window);

    bool isNumbersOnly() const { return mNumbersOnly; }
    void setNumbersOnly(bool numbersOnly) { mNumbersOnly = numbersOnly; }
    bool isMultiLine() const { return mMultiLine; }
    int getSigFigs() const { return mSigFigs; }
    void setSigFigs(int sigFigs) { mSigFigs = sigFigs; }

    // The viewable: saved as "View" (not saved), speaks its text.
    void saveViewableSubclassData(jovXMLElement *element, jovSavedImages *images) override;
    jovString getViewableSaveType() override;
    jovString getSpeakableText(bool *ready) override;
    // The data holder: the current text as it stands, holding no tag that an
    // expansion would take up (its "$$_" broken, as a field's actions get it
    // for "CUR_TEDIT_VALUE"); writing sets the text.
    jovString getData() override;
    void setData(jovString data) override;

    // Told of keys and focus changes; not owned.
    jovTextEditDelegate *delegate = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // Pasted or dropped text goes in as plain text alone, never a rich
    // version of it, in the field's own font and colours. A numbers-only
    // edit takes it only when it keeps to the characters of a number and
    // adds no second decimal point. Data with no text to go in (a picture,
    // line breaks alone for a one-line field) changes nothing.
    // What a page gives the field (its paste, a page's text on the
    // clipboard, a drop from a page's view) makes the field's text the
    // page's; the student's paste or typing that replaces the whole text
    // makes it the student's again.
    void insertFromMimeData(const QMimeData *source) override;
    // A copy of a page's text carries the page's mark, any other copy the
    // lab's.
    QMimeData *createMimeDataFromSelection() const override;
    void dropEvent(QDropEvent *event) override;
    // The middle button pastes the selection, a paste as any other; its
    // press stays with the field.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool passesNumbersOnly(int key, bool control) const;
    // Whether typing the text in place of the selection keeps to the
    // characters of a number with at most one decimal point.
    bool keepsNumber(const QString &typed) const;
    // Whether what is typed or pasted now replaces all of the text.
    bool replacesWholeText() const;
    // The text is the student's (or the lab's) again: nothing of a page's is
    // left, nor can be brought back by undoing.
    void forgetPageText();
    // Keeps the mark of each state of the document's undo history, and
    // gives the text the mark of the state an undo or redo goes back to.
    void followHistory();
    // The state last seen (the one the document is in, unless an undo or
    // redo just left it) has the text's mark.
    void noteHistoryMark();

    bool mNumbersOnly = false;
    bool mMultiLine = false;
    // Set when the delegate hears of a loss of focus (see leaveField).
    bool mLossReported = false;
    // Set by typing or pasting; cleared when the field is left.
    bool mTypedIn = false;
    // Set while a drop from a page's view goes in.
    bool mDropFromPage = false;
    // Set when text went in other than by the key itself during a key's
    // handling: pasted, dropped, or set by an action the key performed
    // (whose writer is marked where it sets the text).
    bool mTookInData = false;
    // Whether the text of each state of the undo history was a page's, by
    // the number of steps that lead to it.
    std::vector<bool> mHistoryMarks;
    // The steps that lead to the state last seen.
    size_t mHistorySteps = 0;
    // Set when a new state was added, until the change is seen.
    bool mNewHistoryStep = false;
    // Counts the undos and redos.
    unsigned mHistoryMoves = 0;
    int mSigFigs = 4;
};

} // namespace jovTools
