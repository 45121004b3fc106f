#include "model/organism/LastingText.h"

#include <QHash>

#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace ZylModel {

using jovTools::jovString;

namespace lastingtext {

namespace {

// Every lasting text made so far, by its bytes. The texts are never freed
// (copies may live anywhere); the texts themselves live in the list, so a
// reference to one holds for good.
struct Table
{
    std::mutex mutex;
    QHash<QByteArray, const jovString *> byBytes;
    std::vector<std::unique_ptr<jovString>> texts;
};

Table &table()
{
    // Never destroyed: lasting texts may be read until the very end.
    static Table *const made = new Table();
    return *made;
}

// A text of the bytes in data of its own with a count that is never
// changed nor reaches zero.
jovString *madeLasting(const QByteArray &bytes)
{
    const int size = bytes.size();
    const size_t headerSize = sizeof(QByteArrayData);
    void *room = ::operator new(headerSize + size_t(size) + 1);
    const QByteArrayData header = Q_STATIC_BYTE_ARRAY_DATA_HEADER_INITIALIZER_WITH_OFFSET(size, qptrdiff(headerSize));
    std::memcpy(room, &header, headerSize);
    char *text = static_cast<char *>(room) + headerSize;
    if (size > 0)
        std::memcpy(text, bytes.constData(), size_t(size));
    text[size] = '\0';
    QByteArrayDataPtr data{static_cast<QByteArrayData *>(room)};
    return new jovString(QByteArray(data));
}

// The copies whose data tRemembered's keys stand for; forgetting them
// forgets the keys first.
struct HeldTexts
{
    jovString texts[Remembered::kKept];
    ~HeldTexts()
    {
        for (unsigned i = 0; i < Remembered::kKept; ++i) {
            tRemembered.keys[i] = nullptr;
            tRemembered.twins[i] = nullptr;
        }
    }
};

thread_local HeldTexts tHeld;

} // namespace

const jovString &rememberLasting(const jovString &text)
{
    const jovString &twin = lastingText(text);
    // A text kept as itself (too long, or no room left) is answered as it
    // comes: nothing to remember.
    if (&twin == &text)
        return text;
    Remembered &memory = tRemembered;
    const unsigned at = memory.next;
    memory.next = (at + 1) % Remembered::kKept;
    tHeld.texts[at] = text;
    memory.keys[at] = dataOf(tHeld.texts[at]);
    memory.twins[at] = &twin;
    return twin;
}

} // namespace lastingtext

const jovString &lastingText(const jovString &text)
{
    using namespace lastingtext;
    if (isLasting(text) || text.Length() > kLongestLastingText)
        return text;
    Table &kept = table();
    std::lock_guard<std::mutex> lock(kept.mutex);
    const QByteArray &bytes = text.toByteArray();
    auto found = kept.byBytes.constFind(bytes);
    if (found != kept.byBytes.constEnd())
        return **found;
    if (kept.texts.size() >= kMostLastingTexts)
        return text;
    kept.texts.emplace_back(madeLasting(bytes));
    const jovString *made = kept.texts.back().get();
    // Keyed by the lasting text's own bytes, so the key never changes.
    kept.byBytes.insert(made->toByteArray(), made);
    return *made;
}

} // namespace ZylModel
