// Choosing the image of a question's stem: a file dialog that opens in the
// module's image folder; a file inside the module is stored relative to it.
#include "author/questions/QuestionEditor.h"

#include "author/questions/QuestionFile.h"

#include <QLineEdit>

namespace vornik {

using jovTools::jovString;

jovString QuestionEditor::browseImageFile()
{
    const jovString startFolder = QuestionFile::moduleFolderOf(chapterXmlPath) + "/images";
    const QString chosen = prompts().chooseOpenFile(this, tr("Select Image"), startFolder.toQString(),
                                                    tr("Image Files (*.png *.jpg *.tif *.tiff)"));
    if (chosen.isEmpty())
        return jovString();
    return QuestionFile::storedImagePath(jovString(chosen), chapterXmlPath);
}

void QuestionEditor::onBrowseStemImageButton()
{
    const jovString path = browseImageFile();
    if (current.stemImage) {
        current.stemImage->setText(path.toQString());
        // Cancelling clears the image; a chosen file keeps the size typed before.
        if (path.IsEmpty()) {
            current.stemImageWidth->clear();
            current.stemImageHeight->clear();
        }
    }
    changesMade = true;
}

} // namespace vornik
