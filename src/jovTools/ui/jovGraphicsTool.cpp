/*
 * Draws lines, shapes, arrows, pictures and text through one QPainter and keeps the fonts and
 * pictures it uses under their names. A session opened by startDrawing or startDrawingToImage
 * comes before any drawing; setForeground and setFontByName then set the state that the primitives
 * draw with. Text goes from a font name to a cached native font, is measured with it and placed by
 * its alignment. Pictures are owned by the store, which loads them from disk on demand, and every
 * change to it must end in storeChanged, because two memos remember pictures or sizes between
 * calls.
 */
#include "jovTools/ui/jovGraphicsTool.h"

#include "jovTools/base/jovContentProblem.h"
#include "jovTools/base/jovPrompt.h"
#include "jovTools/files/jovFileUtils.h"
#include "jovTools/files/jovOutputStream.h"
#include "jovTools/files/jovPageFiles.h"
#include "jovTools/text/jovNumerics.h"
#include "jovTools/xml/jovXMLElement.h"
#include "jovTools/values/jovProgramKeys.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QScreen>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <set>

namespace jovTools {

namespace {

const jovString kNormalFont("normal");

jovGraphicsTool::LabPathFunction &labPathFunction()
{
    // A local static is built at the first call, so the function can be set or asked for even
    // while other statics are still being initialised.
    static jovGraphicsTool::LabPathFunction function;
    return function;
}

jovGraphicsTool::ViewImageLookup sViewImageLookup = nullptr;

// One memo for the whole program of the size asked for last by name, with
// the tool it came from; any change to that tool's store forgets it.
jovString sImName;
jovPosition sImSz(0.0f, 0.0f);
const jovGraphicsTool *sImOwner = nullptr;
bool sImValid = false;

// The integer rectangle of a float rectangle: from the truncated min corner,
// as wide as the truncated right minus the truncated left.
QRect integerRect(const jovRect &rect)
{
    // Truncating the edges and not the width lets neighbours meet: x from 0.9 to 3.1 covers
    // columns 0 to 2, and a rectangle starting at 3.1 goes on at column 3. Truncating the width of
    // 2.2 would leave column 2 empty.
    const int left = int(rect.minPoint.x);
    const int top = int(rect.minPoint.y);
    return QRect(left, top, int(rect.maxPoint.x) - left, int(rect.maxPoint.y) - top);
}

QPainterPath roundedPath(const jovRect &rect, float radius)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(rect.minPoint.x, rect.minPoint.y, rect.width(), rect.height()), radius, radius,
                        Qt::AbsoluteSize);
    return path;
}

QPainterPath circlePath(const jovPosition &centre, int radius)
{
    QPainterPath path;
    // The path takes a bounding box, so the centre is moved back by the radius: radius 5 around
    // (10, 10) spans 5 to 15 both ways.
    path.addEllipse(QRectF(centre.x - radius, centre.y - radius, 2.0 * radius, 2.0 * radius));
    return path;
}

} // namespace

// ---------------------------------------------------------------------------
// fonts

jovString jovFontConfig::create(const jovXMLElement *element, jovFontConfig *config)
{
    if (!element || !config)
        return jovString();
    const jovXMLElement *nameElement = element->getFirstChild("Name");
    if (!nameElement)
        return jovString();
    const jovXMLElement *mac = element->getFirstChild("Mac");
    // A child of the Mac element wins over the one directly in the font element, and each is
    // chosen by itself: a Mac element with only a Point still takes its Family from outside.
    auto pick = [element, mac](const char *child) {
        const jovXMLElement *found = mac ? mac->getFirstChild(child) : nullptr;
        return found ? found : element->getFirstChild(child);
    };
    const jovXMLElement *family = pick("Family");
    if (!family) {
        jovPrompt::alert("You must provide a Family for all fonts", jovString());
        return jovString();
    }
    const jovXMLElement *point = pick("Point");
    if (!point) {
        jovPrompt::alert("You must provide a Point for all fonts", jovString());
        return jovString();
    }
    // Nothing is written to the caller's config before Name, Family and Point have all been found,
    // so an empty return from the checks above leaves it as it was.
    config->family = family->getValue();
    config->pointSize = float(point->getIntValue());
    const jovXMLElement *bold = pick("Bold");
    config->bold = bold && bold->getBoolValue();
    const jovXMLElement *italic = pick("Italic");
    config->italic = italic && italic->getBoolValue();
    // A colour without its components counts as absent.
    config->color = jovColor(0.0f, 0.0f, 0.0f, 1.0f);
    // The general colour is tried only when there is no Mac element or its colour cannot be read.
    if (!(mac && jovColor::read(mac->getFirstChild("Color"), &config->color)))
        jovColor::read(element->getFirstChild("Color"), &config->color);
    return nameElement->getValue();
}

QFont jovFontConfig::toNativeFont() const
{
    // 75 and 50 are Qt 5's bold and normal weights. The point size loses its fraction: 12.7
    // becomes 12.
    QFont font(nativeFamily(family.toQString()), int(pointSize), bold ? 75 : 50, italic);
    return font;
}

QString jovFontConfig::nativeFamily(const QString &family)
{
    // Labs are laid out for "Helvetica", which each machine resolves to a
    // font of its own (or to none): it is drawn with Liberation Sans, made to
    // the same widths, wherever that is installed.
    if (family.compare(QLatin1String("Helvetica"), Qt::CaseInsensitive) != 0
        || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return family;
    // Decided once, at the first call that gets here. The test above comes first because the font
    // database needs a running QGuiApplication; calls made without one settle nothing for later
    // ones.
    static const QString drawn = QFontDatabase().hasFamily(QStringLiteral("Liberation Sans"))
                                     ? QStringLiteral("Liberation Sans")
                                     : QStringLiteral("Helvetica");
    return drawn;
}

jovString jovFontConfig::toString() const
{
    return family + ", size:" + jovString::stringFromInt(int(pointSize)) + ", bold: " + jovString::stringFromBool(bold)
           + ", italics: " + jovString::stringFromBool(italic);
}

// ---------------------------------------------------------------------------
// the store and the tool

jovImageStore::~jovImageStore()
{
    // The pictures belong to the store, so pointers handed out by getImage end with it.
    for (auto &entry : mImages)
        delete entry.second;
}

jovString jovImageStore::getImagePathForImage(const jovString &name) const
{
    const auto it = mImagePaths.find(name);
    return it == mImagePaths.end() ? jovString() : it->second;
}

jovGraphicsTool *jovGraphicsTool::sGraphicsTool = nullptr;

jovGraphicsTool::jovGraphicsTool(bool isGlobal)
{
    // The painter must exist before anything else is called: the methods use mPainter without
    // testing it for null.
    initNativePainter();
    initFonts();
    if (isGlobal)
        sGraphicsTool = this;
}

jovGraphicsTool::~jovGraphicsTool()
{
    // The painter has to let go of its device while both still exist.
    if (mPainter->isActive())
        mPainter->end();
    // The size memo is shared by all tools and tells them apart by address. Left in place, it
    // could match a later tool built at the same address and answer with this one's size.
    if (sImOwner == this) {
        sImOwner = nullptr;
        sImValid = false;
    }
    if (sGraphicsTool == this)
        sGraphicsTool = nullptr;
}

void jovGraphicsTool::setLabPathFunction(LabPathFunction function)
{
    labPathFunction() = std::move(function);
}

void jovGraphicsTool::setViewImageLookup(ViewImageLookup lookup)
{
    sViewImageLookup = lookup;
}

void jovGraphicsTool::initNativePainter()
{
    mPainter = std::make_unique<QPainter>();
}

void jovGraphicsTool::initFonts()
{
    // "normal" must stay among these, as fontKey falls back on it for empty and unknown names.
    const std::pair<const char *, float> presets[] = {
        {"xlarge", 16.0f}, {"large", 14.0f}, {"normal", 12.0f}, {"label1", 10.0f}, {"small", 10.0f},
    };
    for (const auto &preset : presets) {
        jovFontConfig config;
        config.family = "Helvetica";
        config.pointSize = preset.second;
        config.color = jovColor(0.0f, 0.0f, 0.0f, 1.0f);
        mFonts[preset.first] = config;
    }
}

bool jovGraphicsTool::getFontConfig(const jovString &name, jovFontConfig *config) const
{
    const auto it = mFonts.find(name);
    if (it == mFonts.end())
        return false;
    // A null config is allowed and only asks whether the name is known.
    if (config)
        *config = it->second;
    return true;
}

void jovGraphicsTool::loadFontsFromXML(const jovXMLElement *element)
{
    if (!element)
        return;
    for (jovXMLElement *fontElement : element->getChildren(jovString("Font"))) {
        jovFontConfig config;
        config.color = jovColor(0.0f, 0.0f, 0.0f, 1.0f);
        const jovString name = jovFontConfig::create(fontElement, &config);
        // An empty name means the element was refused; the other fonts are still read.
        if (name.IsEmpty())
            continue;
        // A font may replace one already in use. The cached native font is dropped so that the
        // next use builds it from the new config, and the painter's font name is cleared so that
        // setFontByName does not take the old font for the current one.
        mFonts[name] = config;
        mNativeFonts.erase(name);
        if (mPainterFontName == name)
            mPainterFontName = jovString();
        if (jovTools::programkeys::flag("font.warnings") && !config.toNativeFont().exactMatch())
            jovPrompt::alert("No exact match found for font: " + config.toString(), jovString());
    }
}

const jovString &jovGraphicsTool::fontKey(const jovString &name) const
{
    // The result refers to the map's own key or to the constant, not to the argument, so it stays
    // valid when the caller passed a temporary string.
    if (!name.IsEmpty()) {
        const auto it = mFonts.find(name);
        if (it != mFonts.end())
            return it->first;
    }
    return kNormalFont;
}

jovGraphicsTool::NativeFont &jovGraphicsTool::nativeFont(const jovString &key)
{
    auto it = mNativeFonts.find(key);
    if (it == mNativeFonts.end()) {
        const auto font = mFonts.find(key);
        const QFont native = font == mFonts.end() ? QFont() : font->second.toNativeFont();
        // Building a font and its metrics is done once per key. The entry is held through a
        // pointer, so a reference to it survives the adding of other fonts and ends when
        // loadFontsFromXML erases that name.
        it = mNativeFonts.emplace(key, std::make_unique<NativeFont>(native)).first;
    }
    return *it->second;
}

void jovGraphicsTool::setFontByName(const jovString &name)
{
    const jovString &key = fontKey(name);
    const auto font = mFonts.find(key);
    if (font == mFonts.end())
        return;
    // The painter keeps its font between texts: it is set again only for
    // another font, or when something else (a new session, a direct call)
    // has replaced it since.
    if (mPainter->isActive() && !(key == mPainterFontName && mPainter->font().isCopyOf(mPainterFont))) {
        mPainter->setFont(nativeFont(key).font);
        // Read back from the painter because it may resolve the font for its device and hold
        // another object than the one given. isCopyOf compares shared data, not looks, so the test
        // above works only against the painter's own copy.
        mPainterFont = mPainter->font();
        mPainterFontName = key;
    }
    // Set even when the painter is idle or already has the font: drawText takes this colour when
    // it is given none.
    mTextColor = font->second.color;
}

jovPosition jovGraphicsTool::measure(const QString &text, const jovString &fontName)
{
    if (text.isEmpty())
        return jovPosition(0.0f, 0.0f);
    // The width is the advance of the whole text, but the height is that of the font, so "a" and
    // "A" are equally tall. No painter is needed, and text can be measured outside a session.
    const QFontMetrics &metrics = nativeFont(fontKey(fontName)).metrics;
    return jovPosition(float(metrics.horizontalAdvance(text)), float(metrics.height()));
}

jovPosition jovGraphicsTool::getTextSize(const jovString &text, const jovString &fontName)
{
    if (text.IsEmpty())
        return jovPosition(0.0f, 0.0f);
    return measure(text.toQString(), fontName);
}

jovPosition jovGraphicsTool::getTextSize(jovView *, const jovString &text, const jovString &fontName)
{
    return getTextSize(text, fontName);
}

// ---------------------------------------------------------------------------
// images

jovString jovGraphicsTool::imageExists(const jovString &name) const
{
    if (name.IsEmpty())
        return jovString();
    // A name that is itself an existing path wins over the lab's folders.
    if (jovFileUtils::fileExists(name))
        return name;
    const jovString lab = labPathFunction() ? labPathFunction()() : jovString();
    if (lab.IsEmpty())
        return jovString();
    // The first hit counts, so a lab's own picture hides a shared one of the same name. For lab
    // "/labs/a" and "cell.png" the order is "/labs/a/images/cell.png", then
    // "/labs/a/images/shared/cell.png".
    for (const char *folder : {"/images/", "/images/shared/"}) {
        const jovString path = lab + folder + name;
        if (jovFileUtils::fileExists(path))
            return path;
    }
    return jovString();
}

QImage *jovGraphicsTool::getImage(const jovString &name)
{
    const auto it = mImages.find(name);
    if (it != mImages.end())
        return it->second;
    // A miss is not remembered here: a name without a file is looked up on disk again at each
    // call.
    const jovString path = imageExists(name);
    return path.IsEmpty() ? nullptr : loadImage(path, name);
}

QImage *jovGraphicsTool::loadImage(const jovString &file, const jovString &nameIn)
{
    // The argument may be a full path or a bare name; either way the path found is what gets
    // recorded below.
    const jovString path = imageExists(file);
    if (path.IsEmpty())
        return nullptr;
    QImage read;
    // While a page reads (pagefiles::readScope) the picture is read as pages
    // read files, judged on the file that was opened; a refused one is none.
    bool loaded = false;
    if (pagefiles::readScope()) {
        QFile opened;
        if (!pagefiles::openForReading(&opened, path.toQString()))
            return nullptr;
        loaded = read.load(&opened, nullptr);
    } else {
        loaded = read.load(path.toQString());
    }
    if (!loaded) {
        // Pictures are looked up as they are drawn: each file is named once.
        static std::set<QString> named;
        const QString file = QFileInfo(path.toQString()).absoluteFilePath();
        if (named.insert(file).second)
            reportContentProblem(jovString("Picture file cannot be read (damaged or not a picture): ") + jovString(file));
        return nullptr;
    }
    // The store keeps its own copy in ARGB32, whatever format the file had, so each loaded picture
    // has an alpha value per pixel for hitTest.
    QImage *image = createNewImage(&read);
    const jovString name = nameIn.IsEmpty() ? file : nameIn;
    // An earlier picture under this name is deleted, and pointers to it that callers still hold
    // end here. storeChanged below then clears the memos that may point at it.
    forgetImage(name);
    mImages[name] = image;
    mImagePaths[name] = path;
    storeChanged();
    return image;
}

void jovGraphicsTool::addImage(const jovString &name, QImage *image)
{
    const auto it = mImages.find(name);
    // Adding the same object again must stop here: forgetImage would delete the very picture that
    // is being stored.
    if (it != mImages.end() && it->second == image)
        return;
    // From here the store owns the new picture and the old one is gone. A null image therefore
    // just removes the name.
    forgetImage(name);
    if (image)
        mImages[name] = image;
    storeChanged();
}

QImage *jovGraphicsTool::removeImage(const jovString &name)
{
    const auto it = mImages.find(name);
    if (it == mImages.end())
        return nullptr;
    // Unlike forgetImage this does not delete: ownership passes to the caller.
    QImage *image = it->second;
    mImages.erase(it);
    storeChanged();
    return image;
}

void jovGraphicsTool::clearImages()
{
    for (auto &entry : mImages)
        delete entry.second;
    mImages.clear();
    mImagePaths.clear();
    storeChanged();
}

void jovGraphicsTool::forgetImage(const jovString &name)
{
    const auto it = mImages.find(name);
    if (it == mImages.end())
        return;
    // The draw memo may still point at this picture, so whoever calls this must run storeChanged
    // before anything is drawn, as loadImage and addImage do.
    delete it->second;
    mImages.erase(it);
}

void jovGraphicsTool::storeChanged()
{
    ++mStoreGeneration;
    invalidateImageMemo();
    // The shared size memo is dropped only if it came from this tool; another tool's answer still
    // holds.
    if (sImOwner == this)
        sImValid = false;
}

void jovGraphicsTool::invalidateImageMemo()
{
    mMemoValid = false;
    mMemoImage = nullptr;
    mMemoView = nullptr;
}

jovPosition jovGraphicsTool::getImageSize(const jovString &name)
{
    if (sImValid && sImOwner == this && sImName == name)
        return sImSz;
    // getImage may load the picture and so run storeChanged, which clears the memo. That is why
    // the memo is filled only afterwards.
    const jovPosition size = getImageSize(getImage(name));
    sImName = name;
    sImSz = size;
    sImOwner = this;
    sImValid = true;
    return size;
}

jovPosition jovGraphicsTool::getImageSize(const QImage *image)
{
    if (!image)
        return jovPosition(0.0f, 0.0f);
    return jovPosition(float(image->width()), float(image->height()));
}

bool jovGraphicsTool::hitTest(const jovPosition &point, const jovString &name, const jovPosition &centre)
{
    return hitTest(point, getImage(name), centre);
}

bool jovGraphicsTool::hitTest(const jovPosition &point, const QImage *image, const jovPosition &centre)
{
    if (!image || image->isNull())
        return false;
    const float width = float(image->width());
    const float height = float(image->height());
    // The picture is centred on the given point, so its top left corner is half its size away. For
    // a 10 by 10 picture centred on (20, 20), the point (17, 16) falls on pixel (2, 1).
    const float dx = point.x - (centre.x - width / 2.0f);
    const float dy = point.y - (centre.y - height / 2.0f);
    if (dx < 0.0f || dx > width || dy < 0.0f || dy > height)
        return false;
    const int px = int(dx);
    const int py = int(dy);
    // The test above lets the far edge through: with width 10, dx = 10.0 passes it but pixel 10
    // does not exist.
    if (px >= image->width() || py >= image->height())
        return false;
    // Only pixels that are not fully transparent count as hit, so clicks pass through the clear
    // parts of a picture.
    return qAlpha(image->pixel(px, py)) > 0;
}

QImage *jovGraphicsTool::combineImages(const std::vector<jovString> &names)
{
    // The first picture found is copied and sets the size; later ones are laid over it in order,
    // centred, and cut off where they are larger. The stored pictures stay unchanged. Names
    // without a picture are skipped, and the result, which the caller must delete, is null if none
    // was found.
    QImage *result = nullptr;
    for (const jovString &name : names) {
        const QImage *image = getImage(name);
        if (!image)
            continue;
        if (!result)
            result = createNewImage(image);
        else
            mergeImages(result, image);
    }
    return result;
}

QImage *jovGraphicsTool::createNewImage(const QImage *image)
{
    if (!image)
        return nullptr;
    return new QImage(image->convertToFormat(QImage::Format_ARGB32));
}

QImage *jovGraphicsTool::createNewImage(int width, int height, bool transparent)
{
    auto *image = new QImage(width, height, QImage::Format_ARGB32);
    // Without this the pixels are uninitialised, and the caller has to fill them before use.
    if (transparent)
        image->fill(Qt::transparent);
    return image;
}

bool jovGraphicsTool::mergeImages(QImage *base, const QImage *top, const jovPosition &)
{
    if (!base || !top || base->isNull())
        return false;
    QPainter painter(base);
    // Centred, whatever position was passed: a top 10 wide on a base 20 wide starts at column 5,
    // and one 30 wide starts at -5 and loses both sides.
    painter.drawImage(QPoint((base->width() - top->width()) / 2, (base->height() - top->height()) / 2), *top);
    painter.end();
    return true;
}

void jovGraphicsTool::deleteImage(QImage *image)
{
    delete image;
}

bool jovGraphicsTool::saveImageMap(const std::map<jovString, QImage *> &images, const jovString &folder,
                                   const jovString &extension, bool, jovOutputStream *out)
{
    if (!jovFileUtils::createDir(folder))
        return false;
    bool all = true;
    for (const auto &entry : images) {
        const jovString path = folder + "/" + entry.first + "." + extension;
        // The file suffix chooses the format. A null or failed picture is reported and the rest
        // are still saved, so false means at least one is lacking.
        if (!entry.second || !entry.second->save(path.toQString())) {
            jovOutputStream::write(out, "ERROR: Failed to save: " + path + "\n");
            all = false;
        }
    }
    return all;
}

bool jovGraphicsTool::loadImageMap(std::map<jovString, QImage *> *images, const jovString &folder,
                                   const jovString &extensions, jovOutputStream *out)
{
    if (!images)
        return false;
    bool all = true;
    // These pictures go to the caller's map and not into the store: the caller owns them, they
    // keep the format of their file, and no memo is touched.
    for (const jovString &file : jovFileUtils::getDirContents(folder, false, true, extensions)) {
        const jovString path = folder + "/" + file;
        const jovString key = file.BeforeLast('.', false);
        auto *image = new QImage;
        if (image->load(path.toQString())) {
            (*images)[key] = image;
            jovOutputStream::write(out, "Image loaded: " + path + "\n");
        } else {
            delete image;
            jovOutputStream::write(out, "\tERROR: Image failed to load: " + path + "\n");
            all = false;
        }
    }
    return all;
}

// ---------------------------------------------------------------------------
// screen

jovPosition jovGraphicsTool::getScreenSize()
{
    // Without a QGuiApplication there is no screen to ask, and the size is then zero.
    const QScreen *screen = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
                                ? QGuiApplication::primaryScreen()
                                : nullptr;
    if (!screen)
        return jovPosition(0.0f, 0.0f);
    const QRect geometry = screen->geometry();
    // QRect's right edge is its last column, hence the 1: columns 0 to 1919 make 1920.
    return jovPosition(float(geometry.right() - geometry.left() + 1), float(geometry.bottom() - geometry.top() + 1));
}

jovPosition jovGraphicsTool::getScreenCenter()
{
    const jovPosition size = getScreenSize();
    return jovPosition(size.x / 2.0f, size.y / 2.0f);
}

// ---------------------------------------------------------------------------
// sessions and state

bool jovGraphicsTool::startDrawing(QPaintDevice *device)
{
    // Starting again on the same device continues the session, with pen, brush and font as they
    // are.
    if (device && device == mDevice && mPainter->isActive())
        return true;
    mDevice = device;
    // A painter begins with the device's default font, so the remembered name no longer describes
    // it.
    mPainterFontName = jovString();
    if (device)
        mPainter->begin(device);
    return true;
}

void jovGraphicsTool::endDrawing()
{
    if (mPainter->isActive())
        mPainter->end();
    mDevice = nullptr;
    mPainterFontName = jovString();
}

bool jovGraphicsTool::startDrawingToImage(QImage *image)
{
    // Qt cannot paint on an image without pixels, so it is refused before the painter is touched.
    if (!image || image->width() <= 0 || image->height() <= 0)
        return false;
    mPainterFontName = jovString();
    // Devices and images share the one painter. While another session is open, begin fails and the
    // caller gets false.
    return mPainter->begin(image);
}

void jovGraphicsTool::endDrawingToImage(QImage *)
{
    if (mPainter->isActive())
        mPainter->end();
    mPainterFontName = jovString();
}

bool jovGraphicsTool::isActive() const
{
    return mPainter->isActive();
}

void jovGraphicsTool::setOpacity(float opacity)
{
    if (mPainter->isActive())
        mPainter->setOpacity(opacity);
}

int jovGraphicsTool::setThickness(float width)
{
    // The result is meant for restoring the pen later, and -1 marks that there was none; callers
    // test for it before they set the old width again.
    if (!mPainter->isActive())
        return -1;
    QPen pen = mPainter->pen();
    const int previous = pen.width();
    // The width is truncated, so 1.9 gives 1. Zero is Qt's thinnest pen, one pixel wide at any
    // scale.
    pen.setWidth(int(width));
    mPainter->setPen(pen);
    return previous;
}

jovColor jovGraphicsTool::setForeground(const jovColor &color)
{
    if (!mPainter->isActive())
        return jovColor(0.0f, 0.0f, 0.0f, 1.0f);
    const QPen &current = mPainter->pen();
    // Copied before the pen is set, because `current` refers to the painter's own pen and would
    // show the new colour afterwards.
    const jovColor previous(current.color());
    const QColor native = color.toNativeColor();
    if (current.color() != native) {
        QPen pen = current;
        pen.setColor(native);
        mPainter->setPen(pen);
    }
    // Equal brushes are kept to save building one for each drawing call. A pattern, or a transform
    // left by the other setForeground, forces a new one.
    if (mBrush.style() != Qt::SolidPattern || mBrush.color() != native || !mBrush.transform().isIdentity())
        mBrush = QBrush(native);
    // Set even when mBrush is unchanged, since drawRect and drawPoly may have left the painter
    // without a brush.
    mPainter->setBrush(mBrush);
    // The opacity lasts beyond this colour: pictures drawn later are faded by it too, until it is
    // set again.
    mPainter->setOpacity(color.alpha);
    return previous;
}

void jovGraphicsTool::setForeground(const QBrush &brush)
{
    if (!mPainter->isActive())
        return;
    // Only fills follow this brush; the pen and the opacity keep their values.
    mBrush = brush;
    mPainter->setBrush(mBrush);
}

// ---------------------------------------------------------------------------
// primitives

void jovGraphicsTool::drawLine(const jovPosition &from, const jovPosition &to)
{
    // Coordinates are cut towards zero, not rounded, so -0.5 and 0.5 both land on 0.
    mPainter->drawLine(int(from.x), int(from.y), int(to.x), int(to.y));
}

void jovGraphicsTool::drawRect(const jovRect &rect, float radius)
{
    if (radius > 0.0f) {
        // drawPath would also fill the shape, so the brush is taken off for the stroke and put
        // back after it.
        const QBrush saved = mPainter->brush();
        mPainter->setBrush(QBrush(saved.color(), Qt::NoBrush));
        mPainter->drawPath(roundedPath(rect, radius));
        mPainter->setBrush(saved);
        return;
    }
    // The painter stays without a brush after this. The fills that use mBrush are not affected.
    mPainter->setBrush(Qt::NoBrush);
    // An outline of the integer rectangle's own pixels: the pen runs along
    // its first and last column and row.
    const QRect r = integerRect(rect);
    // QPainter's outline reaches one pixel past the width it is given: for left 2 and width 5,
    // passing 4 puts the sides on columns 2 and 6.
    mPainter->drawRect(QRect(r.left(), r.top(), r.width() - 1, r.height() - 1));
}

void jovGraphicsTool::fillRect(const jovRect &rect, float radius)
{
    if (radius > 0.0f) {
        mPainter->fillPath(roundedPath(rect, radius), QBrush(mPainter->brush().color()));
        return;
    }
    // Covers the same pixels that drawRect outlines for this rectangle.
    mPainter->fillRect(integerRect(rect), mBrush);
}

void jovGraphicsTool::drawCircle(const jovPosition &centre, int radius)
{
    // Stroking the path leaves the brush out of it, so the inside stays empty.
    mPainter->strokePath(circlePath(centre, radius), mPainter->pen());
}

void jovGraphicsTool::fillCircle(const jovPosition &centre, int radius)
{
    mPainter->fillPath(circlePath(centre, radius), mBrush);
}

void jovGraphicsTool::drawPoly(const std::vector<jovPosition> &points, bool filled)
{
    QPolygonF polygon;
    polygon.reserve(int(points.size()));
    for (const jovPosition &point : points)
        polygon << QPointF(point.x, point.y);
    int previousWidth = -1;
    if (filled) {
        mPainter->setBrush(mBrush);
        // The thinnest pen keeps a thick line width from swelling the filled shape; the old width
        // comes back after drawing.
        previousWidth = setThickness(0.0f);
    } else {
        mPainter->setBrush(Qt::NoBrush);
    }
    // By the odd-even rule, parts that the outline encloses twice stay empty.
    mPainter->drawPolygon(polygon, Qt::OddEvenFill);
    if (filled && previousWidth >= 0)
        setThickness(float(previousWidth));
}

void jovGraphicsTool::drawArrow(const jovPosition &from, const jovPosition &to, float fraction, bool filled)
{
    if (from == to)
        return;
    drawLine(from, to);
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    // The head grows with the arrow: its length is `fraction` of the whole, and each corner stands
    // half that far to the side. From (0, 0) to (100, 0) with 0.2, back is (80, 0) and the corners
    // are (80, -10) and (80, 10).
    const jovPosition back(to.x - fraction * dx, to.y - fraction * dy);
    const jovPosition side(fraction / 2.0f * dy, -fraction / 2.0f * dx);
    const jovPosition c1 = back + side;
    const jovPosition c2 = back - side;
    if (filled) {
        drawPoly({to, c1, c2}, true);
    } else {
        drawLine(to, c1);
        drawLine(to, c2);
    }
}

void jovGraphicsTool::drawArrow2(const jovPosition &from, const jovPosition &to, float shaftWidth, float headSize,
                                 float startGap, float endGap, bool filled, bool headOnly)
{
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // Written as a negation so that a length that is not a number is turned away as well as zero;
    // the division below needs a positive one.
    if (!(length > 0.0f))
        return;
    const jovPosition u(dx / length, dy / length);
    const jovPosition n(-u.y, u.x);
    const jovPosition start = from + u * startGap;
    const jovPosition tip = to - u * endGap;
    // A negative size is a fraction of the full distance: -0.2 over 100 gives 20. The gaps are not
    // taken off first.
    const float head = headSize >= 0.0f ? headSize : length * std::fabs(headSize);
    const jovPosition base = tip - u * head;
    // Each corner is as far from the axis as the head is long. From (0, 0) to (100, 0) with head
    // 10 and end gap 5, the tip is at 95, the base at 85 and the corners at (85, 10) and (85,
    // -10).
    const jovPosition b1 = base + n * head;
    const jovPosition b2 = base - n * head;
    if (!filled) {
        drawLine(start, tip);
        drawLine(tip, b1);
        drawLine(tip, b2);
        return;
    }
    std::vector<jovPosition> outline{tip, b1};
    // The shaft joins the outline only if something is left between the gaps and the head;
    // otherwise its start would lie beyond the base. A short arrow is thus a bare head.
    if (!headOnly && length > startGap + endGap + head) {
        const jovPosition half = n * (shaftWidth / 2.0f);
        outline.push_back(base - half);
        outline.push_back(start - half);
        outline.push_back(start + half);
        outline.push_back(base + half);
    }
    outline.push_back(b2);
    const int previousWidth = setThickness(1.0f);
    drawPoly(outline, true);
    if (previousWidth >= 0)
        setThickness(float(previousWidth));
}

void jovGraphicsTool::drawArrowArc(const jovPosition &from, const jovPosition &to, float curvature, float width,
                                   float headSize, float startGap, float endGap)
{
    if (from == to)
        return;
    // As the curvature nears zero the circle's radius grows without limit, so an almost flat arc
    // is drawn as a straight arrow.
    if (std::fabs(curvature) < 0.01f) {
        drawArrow2(from, to, width, headSize, startGap, endGap, true, false);
        return;
    }
    const double dx = double(to.x) - from.x;
    const double dy = double(to.y) - from.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    // The apex lies off the middle of the chord, at right angles to it, by half the curvature
    // times the length. From (0, 0) to (100, 0), curvature 0.5 gives (50, 25), below the line on
    // the screen, and -0.5 gives (50, -25).
    const double apexX = (double(from.x) + to.x) / 2.0 + curvature / 2.0 * -dy;
    const double apexY = (double(from.y) + to.y) / 2.0 + curvature / 2.0 * dx;

    // The centre of the circle through from, the apex and to.
    const double ax = from.x, ay = from.y, bx = apexX, by = apexY, cx = to.x, cy = to.y;
    // Zero when the three points lie on one line, and then there is no circle. For the apex (50,
    // 25) it is -5000, which leads to the centre (50, -37.5) and radius 62.5.
    const double det = 2.0 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by));
    if (std::fabs(det) < 1e-9) {
        drawArrow2(from, to, width, headSize, startGap, endGap, true, false);
        return;
    }
    const double a2sum = ax * ax + ay * ay, b2sum = bx * bx + by * by, c2sum = cx * cx + cy * cy;
    const double x = (a2sum * (by - cy) + b2sum * (cy - ay) + c2sum * (ay - by)) / det;
    const double y = (a2sum * (cx - bx) + b2sum * (ax - cx) + c2sum * (bx - ax)) / det;
    const double r = std::sqrt((ax - x) * (ax - x) + (ay - y) * (ay - y));

    // Angles in sixteenths of a degree, counter-clockwise on the screen.
    const double full = 5760.0;
    const double turn = 6.28318;
    // The minus sign is there because y grows downwards on the screen while the arc angles count
    // counter-clockwise: a point straight below the centre gets -1440, which is -90 degrees.
    auto angleOf = [x, y, full, turn](double px, double py) { return int(std::atan2(py - y, px - x) * -full / turn); };
    const int a1 = angleOf(ax, ay);
    const int a2 = angleOf(cx, cy);
    // This is the counter-clockwise way from start to end, brought into one full turn.
    int span = a2 - a1;
    if (span < 0)
        span += int(full);
    // The arc runs counter-clockwise from `from` to `to` when that way passes
    // the apex; otherwise (the apex on the other side) clockwise.
    int toApex = angleOf(bx, by) - a1;
    if (toApex < 0)
        toApex += int(full);
    // For (0, 0) to (100, 0) with curvature 1, a1 is -2880, a2 is 0 and the apex is at -1440: 1440
    // is within the span of 2880, so the arc runs counter-clockwise. With curvature -1 the apex is
    // 4320 away, past the end, and the arc runs clockwise.
    const int direction = toApex <= span ? 1 : -1;
    if (direction < 0)
        span = int(full) - span;
    auto gapAngle = [r, full, turn](double gap) {
        // A gap is a straight distance, so the law of cosines turns this chord into an angle: at
        // radius 50 a gap of 50 is 60 degrees, or 960 units. The limits keep acos defined when the
        // gap is longer than the diameter.
        const double cosine = std::max(-1.0, std::min(1.0, 1.0 - gap * gap / (2.0 * r * r)));
        return std::acos(cosine) * full / turn;
    };
    const double g1 = gapAngle(startGap);
    const double g2 = gapAngle(endGap);
    const int drawnBeforeHead = int(span - (g1 + g2));
    int drawn = drawnBeforeHead;

    if (std::fabs(headSize) > 0.01f) {
        // The end of the arc after the end gap, and a point just before it.
        const double theta = -int(a2 - direction * g2) * 2.0 * 3.14159 / full;
        // A step of 0.02 radians against the direction of travel, so that the head points along
        // the arc.
        const double before = theta + direction * 0.02;
        const jovPosition tip(float(x + r * std::cos(theta)), float(y + r * std::sin(theta)));
        const jovPosition back(float(x + r * std::cos(before)), float(y + r * std::sin(before)));
        // The head's size as drawArrow2 reads it: absolute, or a fraction of
        // the distance when negative; the arc leaves room for it.
        const double head = headSize >= 0.0f ? headSize : length * std::fabs(headSize);
        // The two points lie close together and serve mainly to give the direction. The head is
        // passed as a finished length, because a negative fraction would be taken of this short
        // stretch and not of the whole distance.
        drawArrow2(back, tip, width, float(head), 0.0f, 1.0f, true, false);
        // The head's length over the radius is its angle: 10 at radius 50 takes about 183 units
        // off the arc, which ends near the head's base and not under its tip.
        drawn = std::max(0, int(drawn - head * full / (turn * r)));
    }
    // The line is drawn only when what the gaps leave of the arc is longer than the gaps together;
    // the head above does not depend on this.
    if (drawnBeforeHead > g1 + g2) {
        setThickness(width);
        // The sign of the span carries the direction: drawArc goes clockwise for a negative one.
        mPainter->drawArc(QRectF(x - r, y - r, 2.0 * r, 2.0 * r), int(a1 + direction * g1), direction * drawn);
    }
}

bool jovGraphicsTool::drawImage(const jovPosition &position, const jovString &name, jovView *view, bool centred,
                                float angle, jovPosition *, bool *)
{
    const QImage *image = nullptr;
    // The view is part of the key because the same name may mean another picture in another view.
    if (mMemoValid && mMemoView == view && mMemoName == name) {
        image = mMemoImage;
    } else {
        if (view && sViewImageLookup)
            image = sViewImageLookup(view, name);
        // The view's own picture comes first, then the store. Nothing is read from disk while
        // drawing by name, so a picture must have been loaded or added before.
        if (!image) {
            const auto it = mImages.find(name);
            if (it != mImages.end())
                image = it->second;
        }
        // A failed lookup leaves the memo alone, so the name is tried afresh next time and works
        // once the picture is there.
        if (!image)
            return false;
        mMemoName = name;
        mMemoView = view;
        mMemoImage = image;
        mMemoValid = true;
    }
    return drawImage(position, image, name, centred, angle);
}

bool jovGraphicsTool::drawImage(const jovPosition &position, const QImage *image, const jovString &, bool centred,
                                float angle, jovPosition *, bool *)
{
    if (!image)
        return false;
    // Half the size, with odd sizes rounded up: widths 4 and 5 give 2 and 3.
    const int cx = centred ? (image->width() + image->width() % 2) / 2 : 0;
    const int cy = centred ? (image->height() + image->height() % 2) / 2 : 0;
    if (std::fabs(angle) > 0.001f) {
        mPainter->save();
        // The position becomes the origin and the picture turns about it, by its centre if centred
        // and by its corner if not. Passing false replaces any transform already set, and the save
        // and restore around it bring that one back.
        mPainter->setTransform(QTransform().translate(position.x, position.y).rotate(angle), false);
        mPainter->drawImage(QPoint(-cx, -cy), *image);
        mPainter->restore();
    } else {
        // Without rotation the corner falls on whole pixels: x 10.5 with an offset of 3 gives 7.
        mPainter->drawImage(QPoint(int(position.x - cx), int(position.y - cy)), *image);
    }
    return true;
}

bool jovGraphicsTool::drawImageInRect(const QImage *image, const jovRect &rect)
{
    if (!image)
        return false;
    // Here the size itself is truncated, unlike in integerRect: x from 0.9 to 3.1 is 2 pixels
    // wide. The whole picture is scaled into this rectangle, whatever its proportions.
    const QRect target(int(rect.minPoint.x), int(rect.minPoint.y), int(rect.maxPoint.x - rect.minPoint.x),
                       int(rect.maxPoint.y - rect.minPoint.y));
    mPainter->drawImage(target, *image, image->rect());
    return true;
}

void jovGraphicsTool::drawText(const jovString &text, const jovPosition &position, const jovString &fontName,
                               int hAlign, int vAlign, bool rotated, const jovColor *color)
{
    if (text.IsEmpty())
        return;
    // This must come before the colour is chosen below, because it also sets mTextColor to the
    // font's own colour.
    if (!fontName.IsEmpty())
        setFontByName(fontName);
    const QString native = text.toQString();
    const jovPosition size = measure(native, fontName);
    const float w = size.x;
    const float h = size.y;

    int flags;
    if (hAlign == jovAlignLeft)
        flags = Qt::AlignLeft | Qt::TextDontClip | Qt::TextExpandTabs;
    else if (hAlign == jovAlignRight)
        flags = Qt::AlignRight | Qt::TextDontClip | Qt::TextExpandTabs;
    else
        flags = Qt::AlignHCenter;
    if (vAlign == jovAlignTop)
        flags |= Qt::AlignTop;
    else if (vAlign == jovAlignBottom)
        flags |= Qt::AlignBottom;
    else
        flags |= Qt::AlignVCenter;

    // A negative red marks a colour as not given, and the font's colour is used. The pen, the
    // brush and the opacity all keep the chosen colour after the text is drawn.
    setForeground(color && color->red >= 0.0f ? *color : mTextColor);

    if (!rotated) {
        // The position is the edge or the middle of the text, as the alignment says: centred both
        // ways at (100, 50), a text 40 wide and 12 high starts at (80, 44).
        const float left = hAlign == jovAlignLeft ? position.x : (hAlign == jovAlignRight ? position.x - w : position.x - w / 2.0f);
        const float top = vAlign == jovAlignTop ? position.y : (vAlign == jovAlignBottom ? position.y - h : position.y - h / 2.0f);
        mPainter->drawText(QRect(int(left), int(top), int(w), int(h)), flags, native);
        return;
    }
    // Turned by a quarter, the text has its height along x and its width along y, so the
    // horizontal shift comes from h and the vertical one from w.
    const int bx = int(hAlign == jovAlignLeft ? h / 2.0f : (hAlign == jovAlignRight ? -h / 2.0f : 0.0f));
    const int by = int(vAlign == jovAlignTop ? w / 2.0f : (vAlign == jovAlignBottom ? -w / 2.0f : 0.0f));
    mPainter->save();
    mPainter->translate(QPointF(position.x - bx, position.y - by));
    mPainter->rotate(-90.0);
    // After the move the origin is the middle of the text, so the box is laid evenly around it.
    // Cutting both halves towards zero keeps it even: a width of 15 runs from -7 to 7.
    const int left = int(-w / 2.0f);
    const int top = int(-h / 2.0f);
    mPainter->drawText(QRect(left, top, int(w / 2.0f) - left, int(h / 2.0f) - top), flags, native);
    mPainter->restore();
}

} // namespace jovTools
