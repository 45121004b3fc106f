// The tab view's pages saved to an archive and read back: a zip file holding
// "tabs.xml" (root "TabViews": "ActiveTab", then one saved element per page
// with the attribute "tabLabel") and "images/" with one JPEG file per
// picture the pages show.
//
// Both directions work in a fresh temporary folder of their own. Reading
// takes only entries that stay inside that folder, within a number of
// entries and an unpacked size; writing replaces the file at the path only
// once the new archive is complete.
#include "jovTools/ui/jovTabView.h"

#include "jovTools/base/jovPrompt.h"
#include "jovTools/files/jovPageFiles.h"
#include "jovTools/files/jovSaveFile.h"
#include "jovTools/ui/jovDataMark.h"
#include "jovTools/ui/jovGraphicsTool.h"
#include "jovTools/values/jovDataHolder.h"
#include "jovTools/values/jovPageAccess.h"
#include "jovTools/xml/jovXMLDocument.h"
#include "jovTools/xml/jovXMLElement.h"

#include <quazip/JlCompress.h>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPointer>
#include <QTemporaryDir>

#include <map>
#include <memory>

namespace jovTools {

namespace {

// What reading an archive takes at most.
constexpr int kArchiveMaxEntries = 10000;
constexpr qint64 kArchiveMaxUnpackedBytes = qint64(512) * 1024 * 1024;
constexpr qint64 kArchiveChunk = 64 * 1024;

// Unix file type bits kept in the high half of an entry's external attributes.
constexpr quint32 kArchiveTypeMask = 0170000;
constexpr quint32 kArchiveTypeLink = 0120000;

const char *const kArchiveTabsFile = "tabs.xml";
const char *const kArchiveImagesFolder = "images";
const char *const kArchivePictureEnding = "jpg";

// What a page read from an archive keeps out of its description, anywhere in
// it: what acts without a click (a page view's start page, loaded by an
// action string made from it, and its inline page, written into the lab's
// folder), what changes the program's settings, and the event lists that
// saving never writes (it writes the mouse down, drag and up lists only).
const char *const kOutsideElementsDropped[] = {
    "StartPage",
    "HtmlSrc",
    "HtmlSrcFile",
    "jovProperties",
    "Listener",
    "ListenerEvent",
    "Region",
    "Renderer",
    "SmartImage",
    "SmartImageTemplate",
    "StatConfiguredSmartImage",
    "Timer",
    "SequenceAction",
    "ParentView",
    "RightMouseDownAction",
    "MouseMoveAction",
    "MouseDoubleClickAction",
    "FocusInAction",
    "FocusOutAction",
    "ShowAction",
    "HideAction",
    "CloseAction",
    "MouseEnterAction",
    "MouseLeaveAction",
    "KeyPressAction",
    "ResizeAction",
    "PressAndHoldAction",
};

bool droppedFromOutside(const jovString &name)
{
    for (const char *dropped : kOutsideElementsDropped) {
        if (name == dropped || name == jovString(dropped) + "_Mac")
            return true;
    }
    return false;
}

// Takes out of the element, anywhere below it, what a page from outside may
// not bring.
void stripOutsideElements(jovXMLElement *element)
{
    for (jovXMLElement *child : element->getAllChildren()) {
        if (droppedFromOutside(child->getName())) {
            element->removeElement(child);
            delete child;
        } else {
            stripOutsideElements(child);
        }
    }
}

// The entry's path below the extraction folder; false for a name that
// would lead elsewhere: absolute, a drive, a ".." step, a NUL byte.
bool archiveEntryPath(const QString &stored, QString *relative)
{
    QString name = stored;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.isEmpty() || name.contains(QChar(0)) || name.startsWith(QLatin1Char('/'))
        || (name.size() >= 2 && name.at(1) == QLatin1Char(':')))
        return false;
    QStringList parts;
    for (const QString &part : name.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".."))
            return false;
        if (part != QLatin1String("."))
            parts << part;
    }
    *relative = parts.join(QLatin1Char('/'));
    return true;
}

struct ArchiveEntry
{
    QString relative;
    bool folder = false;
    bool link = false;
    qint64 size = 0;
};

// Copies the open entry into the file, never more than its declared size.
bool copyArchiveEntry(QuaZipFile &source, const QString &path, qint64 declared)
{
    QFile target(path);
    if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    qint64 written = 0;
    for (;;) {
        const QByteArray chunk = source.read(kArchiveChunk);
        if (chunk.isEmpty()) {
            if (!source.atEnd())
                return false;
            break;
        }
        written += chunk.size();
        if (written > declared || target.write(chunk) != chunk.size())
            return false;
    }
    return written == declared && target.flush();
}

// Extracts the archive's files into the folder, which belongs to the caller.
// False when the archive cannot be read, holds an entry naming a place
// outside the folder, goes beyond the limits or yields no file. Links are
// skipped.
bool extractTabArchive(const QString &archivePath, const QString &folder)
{
    QFile device; // outlives the archive, which closes it
    QuaZip archive(archivePath);
    if (archivePath.isEmpty() || !QFileInfo(archivePath).isFile())
        return false;
    // While a page reads, the archive is opened as pages read files, judged
    // on the file that was opened, and read from that open file.
    if (pagefiles::readScope()) {
        if (!pagefiles::openForReading(&device, archivePath))
            return false;
        archive.setIoDevice(&device);
    }
    if (!archive.open(QuaZip::mdUnzip))
        return false;

    std::vector<ArchiveEntry> entries;
    qint64 unpacked = 0;
    for (bool more = archive.goToFirstFile(); more; more = archive.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!archive.getCurrentFileInfo(&info) || int(entries.size()) >= kArchiveMaxEntries)
            return false;
        ArchiveEntry entry;
        if (!archiveEntryPath(info.name, &entry.relative))
            return false;
        entry.folder = info.name.endsWith(QLatin1Char('/')) || info.name.endsWith(QLatin1Char('\\'));
        entry.link = ((info.externalAttr >> 16) & kArchiveTypeMask) == kArchiveTypeLink || info.isSymbolicLink();
        entry.size = qint64(info.uncompressedSize);
        if (entry.size < 0)
            return false;
        unpacked += entry.size;
        if (unpacked > kArchiveMaxUnpackedBytes)
            return false;
        entries.push_back(entry);
    }
    if (archive.getZipError() != UNZ_OK && archive.getZipError() != UNZ_END_OF_LIST_OF_FILE)
        return false;

    const QString root = QDir(folder).absolutePath();
    int files = 0;
    size_t index = 0;
    for (bool more = archive.goToFirstFile(); more && index < entries.size(); more = archive.goToNextFile(), ++index) {
        const ArchiveEntry &entry = entries[index];
        if (entry.link || entry.relative.isEmpty())
            continue;
        const QString path = root + QLatin1Char('/') + entry.relative;
        if (entry.folder) {
            if (!QDir().mkpath(path))
                return false;
            continue;
        }
        if (!QDir().mkpath(QFileInfo(path).absolutePath()) || QFileInfo(path).isDir())
            return false;
        QuaZipFile source(&archive);
        if (!source.open(QIODevice::ReadOnly))
            return false;
        const bool copied = copyArchiveEntry(source, path, entry.size);
        source.close();
        if (!copied || source.getZipError() != UNZ_OK)
            return false;
        ++files;
    }
    return index == entries.size() && files > 0;
}

// The read scopes of an archive's reading while a page reads (an outer
// pagefiles::ReadScope is in force when the reading starts): each opened one
// grants the outer scope's folders and the unpacked archive's folder, and
// hands its refusals to the outer scope when it closes. Without an outer
// scope nothing is opened.
class ArchiveReads
{
public:
    explicit ArchiveReads(const QString &unpacked) : mOuter(pagefiles::readScope())
    {
        if (mOuter) {
            mFolders = mOuter->folders();
            mFolders.push_back(jovString(unpacked));
        }
    }
    ~ArchiveReads() { close(); }
    ArchiveReads(const ArchiveReads &) = delete;
    ArchiveReads &operator=(const ArchiveReads &) = delete;

    // Opened as the thread's page scope now is.
    void open()
    {
        close();
        if (mOuter)
            mScope = std::make_unique<pagefiles::ReadScope>(mFolders);
    }
    void close()
    {
        if (!mScope)
            return;
        for (const auto &refusal : mScope->refusals())
            mOuter->addRefusal(refusal.first, refusal.second);
        mScope.reset();
    }

private:
    pagefiles::ReadScope *mOuter;
    pagefiles::Folders mFolders;
    std::unique_ptr<pagefiles::ReadScope> mScope;
};

void deleteArchivePictures(std::map<jovString, QImage *> &pictures)
{
    for (auto &entry : pictures)
        delete entry.second;
    pictures.clear();
}

} // namespace

// ---------------------------------------------------------------------------
// writing

namespace {

// Whether the view, or a view in it, is known to hold a page's text: made
// from outside (a page's tab, a tab archive's page), or a holder a page
// wrote (a note, a text field).
bool holdsPageText(const jovViewable *viewable)
{
    if (viewable->isFromOutside())
        return true;
    const auto *holder = dynamic_cast<const jovDataHolder *>(viewable);
    if (holder && holder->writtenByPage())
        return true;
    for (const jovViewable *child : viewable->getViewableChildren()) {
        if (holdsPageText(child))
            return true;
    }
    return false;
}

} // namespace

bool jovTabView::saveTabs(const jovString &path)
{
    if (mPages.empty() || path.IsEmpty())
        return false;
    // The archive is a page's file when a page saves it, when the saving
    // took in a page's text, or when a page is known to have filled any of
    // what it holds; else it is the lab's.
    bool pageText = jovDataMark::landing(false);
    for (size_t i = 0; i < mPages.size() && !pageText; ++i)
        pageText = holdsPageText(mPages[i]);
    if (!writeTabArchive(path))
        return false;
    pagefiles::noteMadeFile(path, pageText);
    return true;
}

bool jovTabView::writeTabArchive(const jovString &path)
{

    auto root = std::make_unique<jovXMLElement>(jovString("TabViews"));
    root->addElement(new jovXMLElement(jovString("ActiveTab"), jovString::stringFromInt(mActiveIndex)));
    jovSavedImages pictures;
    for (size_t i = 0; i < mPages.size(); ++i) {
        jovXMLElement *page = mPages[i]->saveViewable(&pictures, nullptr, nullptr);
        if (!page)
            continue;
        page->setAttributeValue("tabLabel", mTabButtons[i]->getLabel());
        root->addElement(page);
    }

    // The working folder is a fresh one of our own, gone with this call.
    QTemporaryDir work;
    if (!work.isValid())
        return false;
    const jovString folder = jovString(work.path()) + "/tabs";
    const QString packed = work.path() + "/tabs.zip";
    {
        // The program's own files, whoever saves.
        const pagefiles::OwnWrites own;
        if (!QDir().mkpath(folder.toQString()))
            return false;
        if (!root->writeToFile(folder + "/" + kArchiveTabsFile, jovString()))
            return false;
        if (!jovGraphicsTool::saveImageMap(pictures, folder + "/" + kArchiveImagesFolder, kArchivePictureEnding, false,
                                           nullptr))
            return false;
        if (!JlCompress::compressDir(packed, folder.toQString(), true))
            return false;
    }

    // Only a complete archive takes the place of what was at the path; a
    // page's without following links (pagefiles).
    if (pagefiles::writeScope()) {
        QFile whole(packed);
        return whole.open(QIODevice::ReadOnly) && pagefiles::writeFile(path.toQString(), whole.readAll());
    }
    QFile source(packed);
    SaveFile target(path.toQString());
    if (!source.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly))
        return false;
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(kArchiveChunk);
        if (chunk.isEmpty() || target.write(chunk) != chunk.size()) {
            target.cancelWriting();
            return false;
        }
    }
    return target.commit();
}

// ---------------------------------------------------------------------------
// reading

bool jovTabView::loadTabs(const jovString &path)
{
    // Extracted into a fresh folder of our own, gone with this call.
    QTemporaryDir work;
    if (!work.isValid())
        return false;
    const jovString folder = jovString(work.path()) + "/tabs";
    if (!extractTabArchive(path.toQString(), folder.toQString()))
        return false;

    // While a page reads, what the archive's pages read (pictures their
    // boxes name) is read as pages read files, and so are the archive's own
    // files in the folder it was unpacked into.
    ArchiveReads reads(work.path());
    reads.open();

    const jovString xmlPath = folder + "/" + kArchiveTabsFile;
    jovXMLDocument document;
    if (!document.loadDocument(xmlPath, true, jovString())) {
        jovPrompt::alert(jovString("Error loading XML from: ") + xmlPath, jovString());
        return false;
    }
    const jovString picturesFolder = folder + "/" + kArchiveImagesFolder;
    std::map<jovString, QImage *> pictures;
    if (!jovGraphicsTool::loadImageMap(&pictures, picturesFolder, kArchivePictureEnding, nullptr)) {
        deleteArchivePictures(pictures);
        jovPrompt::alert(jovString("Error loading images from: ") + picturesFolder, jovString());
        return false;
    }
    reads.close();
    jovXMLElement *root = document.getFirstNonCommentElement();
    if (!root || root->getName() != "TabViews") {
        deleteArchivePictures(pictures);
        return false;
    }

    QPointer<jovTabView> alive(this);
    clearTabs(jovString());
    jovGraphicsTool *tool = getDrawTool();
    if (tool) {
        for (auto &entry : pictures)
            tool->addImage(entry.first, entry.second);
    } else {
        deleteArchivePictures(pictures);
    }

    for (jovXMLElement *child : root->getAllChildren()) {
        if (!alive)
            return false;
        if (child->getName() == "ActiveTab" || child->getName().StartsWith(jovString("!--")))
            continue;
        jovString label = child->getAttributeValue("tabLabel");
        jovXMLElement::replaceXmlEntitiesWithChars(label);
        std::unique_ptr<jovXMLElement> description(jovXMLElement::clone(child));
        stripOutsideElements(description.get());
        jovViewable *page = nullptr;
        {
            // Made as a page's: no view of it becomes a key the program reads,
            // and every view made acts as the page's, also a window of it
            // that hangs from the main window.
            const pageaccess::PageScope outsidePage(true);
            const jovViewable::OutsideMaking outsideViews;
            reads.open();
            page = createViewFromXml(description.get());
            reads.close();
        }
        if (!page)
            continue;
        // The page keeps its origin; what it holds, made now or later (its
        // views, their boxes and smart images, notes the student adds), asks
        // the page for it.
        page->setFromOutside(true);
        if (!addTab(page, label)) {
            if (auto *object = dynamic_cast<QObject *>(page))
                object->deleteLater();
            else
                delete page;
        }
    }

    // The pages hold copies of the pictures they show.
    if (tool) {
        for (auto &entry : pictures)
            delete tool->removeImage(entry.first);
    }
    if (!alive)
        return false;

    jovXMLElement *active = root->getFirstChild("ActiveTab", "", "", false, false);
    activateTab(active ? int(active->getIntValue(false)) : 0);
    return true;
}

} // namespace jovTools
