#pragma once
// The drawing tool: every view paints through one of these. It holds
//  - an image store: lab images loaded by name on first use (from the name
//    as a path, else the current lab's "images" and "images/shared"
//    folders), kept as 32-bit ARGB copies;
//  - a table of named fonts: the presets "xlarge", "large", "normal",
//    "label1" and "small" and those of the lab's "Font" elements; an empty
//    or unknown name means "normal";
//  - one painter, with painting sessions on a widget (any paint device) or
//    into an image, and the drawing primitives: lines, rectangles, circles,
//    polygons, three kinds of arrows, images and aligned or rotated text.
//
// The drawing state (pen, painter brush, opacity, font, transformation) stays
// in the painter from one operation to the next; beginning a session resets
// it. Texts are UTF-8 and are decoded as such for drawing and measuring.
// Main thread only.

#include "jovTools/spatial/jovColor.h"
#include "jovTools/spatial/jovPosition.h"
#include "jovTools/spatial/jovRect.h"
#include "jovTools/text/jovString.h"

#include <QBrush>
#include <QFont>
#include <QFontMetrics>
#include <QImage>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QPainter;
class QPaintDevice;

namespace jovTools {

class jovOutputStream;
class jovView;
class jovXMLElement;

// Text alignment: 0 (or any other value) centre, 1 left, 2 right, 3 top,
// 4 bottom.
enum jovAlignment : int {
    jovAlignCenter = 0,
    jovAlignLeft = 1,
    jovAlignRight = 2,
    jovAlignTop = 3,
    jovAlignBottom = 4,
};

// A named font of the drawing tool.
struct jovFontConfig
{
    jovString family;
    float pointSize = 0.0f;
    bool bold = false;
    bool italic = false;
    jovColor color; // the text colour that goes with the font

    // Reads a "Font" element into *config and returns its "Name". A child
    // "Mac" overrides any of "Family", "Point", "Bold", "Italic" and "Color"
    // it holds. Returns "" (after the alert "You must provide a Family for
    // all fonts" or "... a Point ...") when the family or point size is
    // missing, and "" without an alert when the element has no "Name".
    // A "Color" without "R", "G" or "B" is skipped (opaque black).
    static jovString create(const jovXMLElement *element, jovFontConfig *config);
    // Family, point size truncated, weight 75 (bold) or 50, italic or normal.
    // "Helvetica" is drawn with Liberation Sans when it is installed.
    QFont toNativeFont() const;
    // The family a font of that name is drawn with.
    static QString nativeFamily(const QString &family);
    // "Helvetica, size:12, bold: false, italics: false".
    jovString toString() const;
};

// The images of a drawing tool by name, with the path each was loaded from.
// The store owns its images.
class jovImageStore
{
public:
    jovImageStore() = default;
    jovImageStore(const jovImageStore &) = delete;
    jovImageStore &operator=(const jovImageStore &) = delete;
    virtual ~jovImageStore();

    // The path the named image was loaded from; "" when it has none.
    jovString getImagePathForImage(const jovString &name) const;

protected:
    std::map<jovString, QImage *> mImages;
    std::map<jovString, jovString> mImagePaths;
};

class jovGraphicsTool : public jovImageStore
{
public:
    // With isGlobal the tool becomes the global tool (sGraphicsTool),
    // replacing any earlier one.
    explicit jovGraphicsTool(bool isGlobal = false);
    ~jovGraphicsTool() override;

    // The global tool; null until a tool is made with the global flag.
    static jovGraphicsTool *sGraphicsTool;

    // The folder of the lab currently loaded, in which images are searched
    // ("images", "images/shared"). The runtime installs it at start-up;
    // without it (or while it answers "") only the name itself is tried.
    using LabPathFunction = std::function<jovString()>;
    static void setLabPathFunction(LabPathFunction function);

    // How a view finds an image in its own cache (loading it through its
    // tool on first use); the view host installs it. Without it, drawing an
    // image by name for a view looks in the tool's store only.
    using ViewImageLookup = QImage *(*)(jovView *view, const jovString &name);
    static void setViewImageLookup(ViewImageLookup lookup);

    // ---- fonts ----
    // Copies the named font into *config; false (untouched) when the table
    // has no such name.
    bool getFontConfig(const jovString &name, jovFontConfig *config) const;
    // Adds the element's "Font" children to the table, replacing fonts of
    // the same name (presets too); an invalid font is not added. With the
    // property "font.warnings" set, alerts "No exact match found for font: "
    // and the font's description for a font the system lacks.
    void loadFontsFromXML(const jovXMLElement *element);
    // Selects the named font ("normal" for an empty or unknown name) for text
    // drawing: the painter's font while painting, and the tool's text colour.
    // The painter's font is set only when it changes.
    void setFontByName(const jovString &name);
    // Width and height of the text in the named font ("normal" for an empty
    // or unknown name); (0, 0) for an empty text. The view is not used.
    jovPosition getTextSize(const jovString &text, const jovString &fontName);
    jovPosition getTextSize(jovView *view, const jovString &text, const jovString &fontName);
    // The colour drawText uses when it is given none.
    jovColor getTextColor() const { return mTextColor; }

    // ---- image store ----
    // The path at which the image file exists ("" when none): the name
    // itself, then the lab's "images/" and "images/shared/" folders.
    jovString imageExists(const jovString &name) const;
    // The stored image; when absent, the file found by imageExists is loaded
    // under the name. Null when there is no such file or it cannot be read.
    QImage *getImage(const jovString &name);
    // Loads the file found by imageExists(file) under the name (the file
    // argument when the name is empty) and records its path. Null (and the
    // store unchanged) when there is no such file or it cannot be read. While
    // a page reads (pagefiles::readScope) the file is read as pages read
    // files: one the page may not read is none.
    QImage *loadImage(const jovString &file, const jovString &name = jovString());
    // Stores the image (now owned by the store) under the name, deleting an
    // image it replaces; no path is recorded.
    void addImage(const jovString &name, QImage *image);
    // Takes the image out of the store without deleting it (the caller owns
    // it); null when absent. The recorded path stays.
    QImage *removeImage(const jovString &name);
    // Deletes every stored image and forgets every path.
    void clearImages();
    // Goes up whenever the store adds, replaces, removes or clears an image:
    // pointers taken from it before may no longer be good.
    unsigned long getStoreGeneration() const { return mStoreGeneration; }
    // (width, height) of the named image through getImage; (0, 0) for none.
    jovPosition getImageSize(const jovString &name);
    static jovPosition getImageSize(const QImage *image);
    // True when the point falls on a pixel whose alpha is above zero of the
    // image centred on the centre; a point on the far edge is outside.
    bool hitTest(const jovPosition &point, const jovString &name, const jovPosition &centre);
    static bool hitTest(const jovPosition &point, const QImage *image, const jovPosition &centre);
    // A new image (caller owns) of the named images drawn one over the other,
    // centred; missing names are skipped; null when none exists.
    QImage *combineImages(const std::vector<jovString> &names);
    // A new ARGB32 copy (caller owns); null for null.
    static QImage *createNewImage(const QImage *image);
    // A new ARGB32 image (caller owns), fully transparent when asked.
    static QImage *createNewImage(int width, int height, bool transparent);
    // Draws top centred over base (whose size stays); false when either is
    // null. The position is not used.
    static bool mergeImages(QImage *base, const QImage *top, const jovPosition &position = jovPosition());
    static void deleteImage(QImage *image);
    // Writes each image as folder/key.extension (the folder is made first);
    // failures are written to the stream and make the result false. The
    // flag is not used.
    static bool saveImageMap(const std::map<jovString, QImage *> &images, const jovString &folder,
                             const jovString &extension, bool flag, jovOutputStream *out);
    // Reads every file of the folder whose name ends with one of the
    // comma-separated extensions into the map, keyed by the name before its
    // last "."; an entry already there is overwritten (not deleted). False
    // after any file that cannot be read.
    static bool loadImageMap(std::map<jovString, QImage *> *images, const jovString &folder,
                             const jovString &extensions, jovOutputStream *out);

    // ---- screen ----
    static jovPosition getScreenSize();
    // Half the screen's width and height.
    static jovPosition getScreenCenter();

    // ---- painting sessions ----
    // Starts a session on the device; nothing when one is under way on that
    // same device. Always true.
    bool startDrawing(QPaintDevice *device);
    // Ends the session; the next startDrawing begins again.
    void endDrawing();
    // Begins painting into the image (the current device stays); false for a
    // null or empty image or when the painter cannot begin.
    bool startDrawingToImage(QImage *image);
    void endDrawingToImage(QImage *image = nullptr);
    bool isActive() const;
    // The painter, for drawing the primitives do not offer.
    QPainter *getPainter() const { return mPainter.get(); }

    // ---- drawing state ----
    void setOpacity(float opacity);
    // Pen width, truncated; returns the previous width, or -1 (and nothing
    // changes) when no painting is under way.
    int setThickness(float width);
    // Pen colour, the tool's brush and the painter's brush become the colour
    // and the opacity its alpha; returns the previous pen colour, or opaque
    // black (and nothing changes) when no painting is under way.
    jovColor setForeground(const jovColor &color);
    // The tool's brush and the painter's brush become the brush.
    void setForeground(const QBrush &brush);

    // ---- primitives ----
    void drawLine(const jovPosition &from, const jovPosition &to);
    // The outline of the rectangle, in integer coordinates: from (left, top)
    // to (right - 1, bottom - 1). With a radius above 0, rounded corners.
    void drawRect(const jovRect &rect, float radius = 0.0f);
    // The rectangle filled with the tool's brush, no outline; with a radius
    // above 0, rounded, in the colour of the painter's brush.
    void fillRect(const jovRect &rect, float radius = 0.0f);
    void drawCircle(const jovPosition &centre, int radius);
    void fillCircle(const jovPosition &centre, int radius);
    // The polygon through the points (odd-even rule); filled with the tool's
    // brush, or open (the painter's brush is then none).
    void drawPoly(const std::vector<jovPosition> &points, bool filled);
    // A line with a head at `to` that is `fraction` of the line's length long
    // and as wide.
    void drawArrow(const jovPosition &from, const jovPosition &to, float fraction, bool filled);
    // An arrow that starts startGap after `from` and ends endGap before `to`,
    // with a head `headSize` long (a negative size: that fraction of the full
    // length) and twice as wide, and a shaft shaftWidth wide when filled.
    void drawArrow2(const jovPosition &from, const jovPosition &to, float shaftWidth, float headSize,
                    float startGap, float endGap, bool filled, bool headOnly);
    // An arrow along a circular arc bulging by `curvature` (a fraction of the
    // distance), width pen wide, with a head of headSize as for drawArrow2.
    void drawArrowArc(const jovPosition &from, const jovPosition &to, float curvature, float width,
                      float headSize, float startGap, float endGap);
    // Arrows between coincident points draw nothing.

    // Draws the named image: the one drawn last for the same name and view,
    // else the view's cached image, else the stored one (no file is loaded
    // here). Centred: its centre on the position. A non-zero angle (degrees,
    // clockwise on the screen) turns it about the position. False when no
    // image is found. The out-arguments are not used.
    bool drawImage(const jovPosition &position, const jovString &name, jovView *view = nullptr,
                   bool centred = true, float angle = 0.0f, jovPosition *outPosition = nullptr,
                   bool *outFlag = nullptr);
    bool drawImage(const jovPosition &position, const QImage *image, const jovString &name = jovString(),
                   bool centred = true, float angle = 0.0f, jovPosition *outPosition = nullptr,
                   bool *outFlag = nullptr);
    // The whole image scaled into the rectangle; false for null.
    bool drawImageInRect(const QImage *image, const jovRect &rect);
    // Forgets the image drawn last by name; a view calls it when it empties
    // or deletes its image cache.
    void invalidateImageMemo();

    // Draws the text aligned on the position: horizontally 1 starting there,
    // 2 ending there, else centred; vertically 3 hanging below, 4 standing
    // above, else centred. Rotated: reading upward, 1 left of the position,
    // 2 right of it, 3 above, 4 below. A non-empty font name is selected
    // first. The colour, unless null or with a negative red, else the text
    // colour, becomes the foreground. An empty text draws nothing.
    void drawText(const jovString &text, const jovPosition &position, const jovString &fontName = jovString(),
                  int hAlign = jovAlignCenter, int vAlign = jovAlignCenter, bool rotated = false,
                  const jovColor *color = nullptr);

private:
    // A font of the table as the painter and the metrics use it.
    struct NativeFont
    {
        explicit NativeFont(const QFont &font) : font(font), metrics(font) {}
        QFont font;
        QFontMetrics metrics;
    };

    void initNativePainter();
    void initFonts();
    // The name under which a font name is found: itself, else "normal".
    const jovString &fontKey(const jovString &name) const;
    NativeFont &nativeFont(const jovString &key);
    jovPosition measure(const QString &text, const jovString &fontName);
    void forgetImage(const jovString &name);
    void storeChanged();

    QPaintDevice *mDevice = nullptr;
    jovString mMemoName;
    const jovView *mMemoView = nullptr;
    const QImage *mMemoImage = nullptr;
    bool mMemoValid = false;
    unsigned long mStoreGeneration = 0;
    jovColor mTextColor{0.0f, 0.0f, 0.0f, 1.0f};
    std::map<jovString, jovFontConfig> mFonts;
    std::map<jovString, std::unique_ptr<NativeFont>> mNativeFonts;
    // The font last given to the painter in this session, to set it only
    // when it changes.
    jovString mPainterFontName;
    QFont mPainterFont;
    std::unique_ptr<QPainter> mPainter;
    QBrush mBrush;
};

} // namespace jovTools
