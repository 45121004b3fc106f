#pragma once
// Shared by the drawing tool tests: white canvases and where ink landed on
// them, scripted alerts, and small images written into a temporary lab.
#include "JovStringPrinting.h"
#include "jovTools/base/jovPrompt.h"
#include "jovTools/spatial/jovPosition.h"
#include "jovTools/text/jovString.h"
#include "jovTools/ui/jovGraphicsTool.h"
#include "jovTools/xml/jovXMLElement.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRect>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace graphicstest {

using jovTools::jovString;

// An opaque white canvas.
inline QImage canvas(int width = 200, int height = 200)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::white);
    return image;
}

inline bool inked(const QImage &image, int x, int y)
{
    return image.rect().contains(x, y) && image.pixel(x, y) != qRgba(255, 255, 255, 255);
}

// The smallest rectangle holding every pixel that is not opaque white; an
// empty rectangle for a blank canvas.
inline QRect inkBounds(const QImage &image)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (inked(image, x, y))
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

// A solid image.
inline QImage solid(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// Draws on a fresh canvas with a tool of its own and hands back the canvas.
template <class Draw>
QImage render(Draw draw, int width = 200, int height = 200)
{
    QImage image = canvas(width, height);
    jovTools::jovGraphicsTool tool;
    EXPECT_TRUE(tool.startDrawingToImage(&image));
    draw(tool);
    tool.endDrawingToImage(&image);
    return image;
}

// Collects alerts instead of showing them, while it lives.
class AlertRecorder : public jovTools::jovPromptSink
{
public:
    AlertRecorder() : mPrevious(jovTools::jovPrompt::sink()) { jovTools::jovPrompt::setSink(this); }
    ~AlertRecorder() override { jovTools::jovPrompt::setSink(mPrevious); }
    bool showAlert(const jovString &title, const jovString &message) override
    {
        alerts.push_back(std::string(title.toCString()) + "|" + message.toCString());
        return true;
    }
    bool askYesNo(const jovString &, const jovString &, bool, bool *) override { return false; }

    std::vector<std::string> alerts;

private:
    jovTools::jovPromptSink *mPrevious;
};

// Parses a document held in a text.
inline std::unique_ptr<jovTools::jovXMLElement> xml(const char *text)
{
    return std::unique_ptr<jovTools::jovXMLElement>(jovTools::jovXMLElement::createFromString(text));
}

// Writes an image file, creating its folder.
inline jovString writeImage(const QString &path, const QImage &image)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    EXPECT_TRUE(image.save(path)) << path.toStdString();
    return jovString(path);
}

// Installs a lab folder for the image search while it lives.
class LabFolder
{
public:
    explicit LabFolder(const QString &path)
    {
        const jovString lab(path);
        jovTools::jovGraphicsTool::setLabPathFunction([lab] { return lab; });
    }
    ~LabFolder() { jovTools::jovGraphicsTool::setLabPathFunction(nullptr); }
};

} // namespace graphicstest
