// Typed binary streams: byte layout, reading back, bounds and failures.
#include "jovTools/files/jovBinaryFile.h"
#include "jovTools/files/jovBinaryObject.h"
#include "jovTools/base/jovException.h"

#include "StringPrinting.h"
#include "TestSupport.h"

#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>
#include <vector>

using jovTools::jovBinaryFile;
using jovTools::jovBinaryObject;
using jovTools::jovStreamable;
using jovTools::jovString;

namespace {

// Checks which bytes the typed writes produce and what the typed reads make of given bytes. Writes
// collect apart from the input buffer, so a test writes, calls loadInputBuffer and then reads from
// position 0; before a load the reads throw. Tables of lambdas on jovStreamable, the common base,
// let one loop drive many typed calls, on memory and file streams alike. The read position links
// the tests: it moves by the width of a successful read, stays put on a failed one and is -1
// without a buffer.
QByteArray bytesOf(std::initializer_list<int> values)
{
    QByteArray out;
    // The values are int so that 0xff can stand in a braced list without a narrowing error; the
    // cast then keeps the low eight bits, making 0xff the byte FF.
    for (int v : values)
        out.append(char(v));
    return out;
}

// What a stream has written, read back through its own input buffer.
QByteArray writtenBy(jovBinaryObject &stream)
{
    // Not ASSERT_TRUE, because that returns without a value and so compiles only in functions
    // returning void.
    EXPECT_TRUE(stream.loadInputBuffer());
    QByteArray out;
    // Strictly less, since a read at the end throws. With nothing written both sides are 0 and the
    // result is empty, which the count 0 rows rely on.
    while (stream.getReadPosition() < stream.getBufferLength())
        out.append(stream.readNextChar());
    return out;
}

// A memory stream whose input buffer holds exactly the given bytes.
struct LoadedStream
{
    explicit LoadedStream(const QByteArray &bytes, bool native = false) : stream("in")
    {
        // The bytes go in one char at a time, with no order to swap, so the flag matters here for
        // how later typed reads decode them.
        stream.setNativeOrder(native);
        stream.write(bytes.constData(), bytes.size());
        // A constructor cannot use ASSERT_TRUE either, so a failed load is recorded and the test
        // carries on.
        EXPECT_TRUE(stream.loadInputBuffer());
    }
    jovBinaryObject stream;
};

// Returns a std::string so that EXPECT_EQ compares the text and not two char pointers.
std::string messageOf(const jovException &e)
{
    return std::string(e.getMessage().toCString());
}

} // namespace

// ---------------------------------------------------------------------------
// Layout of every typed write with the native-order flag clear.

struct WriteCase
{
    const char *name;
    // Takes the base class, so each row picks its write overload by the type of the variable it
    // passes.
    std::function<void(jovStreamable &)> write;
    QByteArray expected;
};

TEST(BinaryStream, TypedWritesAreBigEndianWithExactWidths)
{
    // An unsigned long takes eight bytes: its low 32 bits big-endian, then four zero bytes, so 5
    // gives 00 00 00 05 00 00 00 00 and not a 64-bit big-endian number. Strings end in one zero
    // byte and carry no length, so an empty one is a single 00. Char data keeps its inner zero
    // because the length is passed. As a float sample, -2.5 is -1.25 times 2, stored as C0 20 00
    // 00.
    const std::vector<WriteCase> cases = {
        {"int 1", [](jovStreamable &s) { int v = 1; s.write(&v, 1); }, bytesOf({0, 0, 0, 1})},
        {"int -1", [](jovStreamable &s) { int v = -1; s.write(&v, 1); }, bytesOf({0xff, 0xff, 0xff, 0xff})},
        {"int 0x01020304", [](jovStreamable &s) { int v = 0x01020304; s.write(&v, 1); }, bytesOf({1, 2, 3, 4})},
        {"short -2", [](jovStreamable &s) { short v = -2; s.write(&v, 1); }, bytesOf({0xff, 0xfe})},
        {"short 0x1234", [](jovStreamable &s) { short v = 0x1234; s.write(&v, 1); }, bytesOf({0x12, 0x34})},
        {"float 1.0", [](jovStreamable &s) { float v = 1.0f; s.write(&v, 1); }, bytesOf({0x3f, 0x80, 0, 0})},
        {"float -2.5", [](jovStreamable &s) { float v = -2.5f; s.write(&v, 1); }, bytesOf({0xc0, 0x20, 0, 0})},
        {"unsigned 1, 2",
         [](jovStreamable &s) { unsigned int v[2] = {1, 2}; s.write(v, 2); },
         bytesOf({0, 0, 0, 1, 0, 0, 0, 2})},
        {"unsigned max",
         [](jovStreamable &s) { unsigned int v = 0xfffffffeu; s.write(&v, 1); },
         bytesOf({0xff, 0xff, 0xff, 0xfe})},
        {"unsigned long 5",
         [](jovStreamable &s) { unsigned long v = 5; s.write(&v, 1); },
         bytesOf({0, 0, 0, 5, 0, 0, 0, 0})},
        {"unsigned long pair",
         [](jovStreamable &s) { unsigned long v[2] = {0x0a0b0c0dUL, 7}; s.write(v, 2); },
         bytesOf({0x0a, 0x0b, 0x0c, 0x0d, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 0})},
        {"char", [](jovStreamable &s) { s.write('x'); }, QByteArray("x")},
        {"char data as is",
         [](jovStreamable &s) { s.write("a\0b", 3); },
         QByteArray("a\0b", 3)},
        {"string ab", [](jovStreamable &s) { s.write(jovString("ab")); }, bytesOf({0x61, 0x62, 0})},
        {"empty string", [](jovStreamable &s) { s.write(jovString()); }, bytesOf({0})},
        {"count 0 writes nothing", [](jovStreamable &s) { int v = 9; s.write(&v, 0); }, QByteArray()},
        {"negative count writes nothing", [](jovStreamable &s) { int v = 9; s.write(&v, -3); }, QByteArray()},
    };
    for (const WriteCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A new stream for each row, as writes add up and earlier rows would show in the bytes.
        jovBinaryObject stream("out");
        c.write(stream);
        // Hex text keeps zero and unprintable bytes visible in a failure message.
        EXPECT_EQ(writtenBy(stream).toHex(' '), c.expected.toHex(' '));
    }
}

TEST(BinaryStream, UnsignedLongPaddingHoldsNoRecordTag)
{
    // A reader takes the first four bytes and then skips bytes that are no
    // letter tag: the padding must never be a letter, whatever the value.
    for (unsigned long v : {0UL, 5UL, 0xffffffffUL, static_cast<unsigned long>(0x4142434445464748ULL)}) {
        // The last value is the telling one where long has 64 bits: its upper half is 41 42 43 44,
        // the letters ABCD, which would land in the padding if that half were written there.
        jovBinaryObject stream("out");
        stream.write(&v, 1);
        ASSERT_TRUE(stream.loadInputBuffer());
        // The mask drops the upper half, so the last value is expected back as 0x45464748.
        EXPECT_EQ(stream.readNextUnsignedInt(), static_cast<unsigned int>(v & 0xffffffffUL));
        for (int i = 0; i < 4; ++i) {
            const char c = stream.readNextChar();
            EXPECT_FALSE((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) << "padding byte " << i;
        }
        // Four value bytes and four padding bytes are the whole record, with nothing behind them.
        EXPECT_EQ(stream.getReadPosition(), stream.getBufferLength());
    }
}

// ---------------------------------------------------------------------------
// Reading values from known bytes.

TEST(BinaryStream, TypedReadsDecodeBigEndianAndAdvance)
{
    struct ReadCase
    {
        const char *name;
        QByteArray bytes;
        std::function<void(jovStreamable &)> check;
        // Bytes consumed by the check, counted from 0. It catches a read that returns the right
        // value but takes too many or too few bytes.
        int positionAfter;
    };
    // A string read consumes its terminator without returning it: 61 62 00 63 gives "ab" and stops
    // at 3, with 63 unread. The last row mixes widths with no alignment between them: 2 for the
    // short, 4 for the int and 2 for "A" with its zero make 8.
    const std::vector<ReadCase> cases = {
        {"short FF FE", bytesOf({0xff, 0xfe}), [](jovStreamable &s) { EXPECT_EQ(s.readNextShort(), -2); }, 2},
        {"int FF..", bytesOf({0xff, 0xff, 0xff, 0xfe}), [](jovStreamable &s) { EXPECT_EQ(s.readNextInt(), -2); }, 4},
        {"int 01020304", bytesOf({1, 2, 3, 4}), [](jovStreamable &s) { EXPECT_EQ(s.readNextInt(), 0x01020304); }, 4},
        {"unsigned high bit", bytesOf({0x80, 0, 0, 1}),
         [](jovStreamable &s) { EXPECT_EQ(s.readNextUnsignedInt(), 0x80000001u); }, 4},
        {"float 1.0", bytesOf({0x3f, 0x80, 0, 0}), [](jovStreamable &s) { EXPECT_EQ(s.readNextFloat(), 1.0f); }, 4},
        {"char is signed", bytesOf({0xff}), [](jovStreamable &s) { EXPECT_EQ(s.readNextChar(), char(-1)); }, 1},
        {"string stops after zero", bytesOf({0x61, 0x62, 0, 0x63}),
         [](jovStreamable &s) { EXPECT_EQ(s.readNextString(), jovString("ab")); }, 3},
        {"empty string", bytesOf({0, 0x63}),
         [](jovStreamable &s) { EXPECT_EQ(s.readNextString(), jovString()); }, 1},
        {"values in turn", bytesOf({0, 7, 0, 0, 0, 9, 0x41, 0}),
         [](jovStreamable &s) {
             EXPECT_EQ(s.readNextShort(), 7);
             EXPECT_EQ(s.readNextInt(), 9);
             EXPECT_EQ(s.readNextString(), jovString("A"));
         },
         8},
    };
    for (const ReadCase &c : cases) {
        SCOPED_TRACE(c.name);
        LoadedStream in(c.bytes);
        c.check(in.stream);
        EXPECT_EQ(in.stream.getReadPosition(), c.positionAfter);
    }
}

TEST(BinaryStream, StringsLongerThanTwoHundredBytesReadWhole)
{
    // 450 characters take the text well past two hundred bytes, so a reader working in pieces of
    // that size would have to join several.
    const jovString longText(QByteArray(450, 'q'));
    jovBinaryObject stream("long");
    stream.write(longText);
    stream.write(jovString("next"));
    ASSERT_TRUE(stream.loadInputBuffer());
    EXPECT_EQ(stream.readNextString(), longText);
    // Shows that the first read ended right behind its terminator; had it stopped early, the
    // remaining q characters would come back here.
    EXPECT_EQ(stream.readNextString(), jovString("next"));
}

TEST(BinaryStream, NativeOrderKeepsMemoryOrder)
{
    const int value = 0x01020304;
    const short small = 0x0a0b;
    const float f = 3.25f;
    const unsigned long wide = 0x11223344UL;

    jovBinaryObject native("native");
    native.setNativeOrder(true);
    native.write(&value, 1);
    native.write(&small, 1);
    native.write(&f, 1);
    native.write(&wide, 1);

    // The expected bytes are copied from the variables in memory, so the test holds on
    // little-endian and big-endian machines alike.
    QByteArray expected(reinterpret_cast<const char *>(&value), 4);
    expected.append(reinterpret_cast<const char *>(&small), 2);
    expected.append(reinterpret_cast<const char *>(&f), 4);
    // unsigned long has 4 bytes on some platforms and 8 on others; widening it first gives the
    // eight bytes the stream writes on both.
    const quint64 wide64 = wide;
    expected.append(reinterpret_cast<const char *>(&wide64), 8);
    EXPECT_EQ(writtenBy(native).toHex(' '), expected.toHex(' '));

    // writtenBy has read the buffer to its end, so a second load is needed to get back to the
    // first byte.
    ASSERT_TRUE(native.loadInputBuffer());
    EXPECT_EQ(native.readNextInt(), value);
    EXPECT_EQ(native.readNextShort(), small);
    EXPECT_EQ(native.readNextFloat(), f);

    // The same bytes read big-endian give the swapped value on this machine
    // unless it is big-endian itself.
    LoadedStream bigEndian(QByteArray(reinterpret_cast<const char *>(&value), 4));
    // On a little-endian machine the bytes in memory are 04 03 02 01, so the big-endian read gives
    // 0x04030201, the same swap qFromBigEndian makes. On a big-endian machine both leave the value
    // alone.
    EXPECT_EQ(bigEndian.stream.readNextInt(), int(qFromBigEndian<quint32>(quint32(value))));
}

// ---------------------------------------------------------------------------
// Reads past the end or without a buffer throw and keep the position.

TEST(BinaryStream, ReadPastEndThrowsAndKeepsPosition)
{
    struct EndCase
    {
        const char *name;
        int bytes;        // buffer length
        int skip;         // bytes consumed before the failing read
        std::function<void(jovStreamable &)> read;
    };
    // Each row leaves fewer bytes than the read needs: 5 bytes less 2 skipped leave 3 for a
    // four-byte int. The last row has a loaded buffer of length 0, which is not the same state as
    // having no buffer.
    const std::vector<EndCase> cases = {
        {"int with 3 left", 5, 2, [](jovStreamable &s) { s.readNextInt(); }},
        {"unsigned with 3 left", 3, 0, [](jovStreamable &s) { s.readNextUnsignedInt(); }},
        {"float with 2 left", 6, 4, [](jovStreamable &s) { s.readNextFloat(); }},
        {"short with 1 left", 1, 0, [](jovStreamable &s) { s.readNextShort(); }},
        {"char at end", 2, 2, [](jovStreamable &s) { s.readNextChar(); }},
        {"any read of empty buffer", 0, 0, [](jovStreamable &s) { s.readNextChar(); }},
    };
    for (const EndCase &c : cases) {
        SCOPED_TRACE(c.name);
        LoadedStream in(QByteArray(c.bytes, 'a'));
        for (int i = 0; i < c.skip; ++i)
            in.stream.readNextChar();
        EXPECT_THROW(c.read(in.stream), jovException);
        // A failed read must not consume the bytes that were there, so the int row stays at 2 and
        // does not move to 5.
        EXPECT_EQ(in.stream.getReadPosition(), c.skip);
        EXPECT_EQ(in.stream.getBufferLength(), c.bytes);
    }
}

TEST(BinaryStream, CharReadMessageAndLastByte)
{
    LoadedStream in(bytesOf({1, 2}));
    in.stream.readNextChar();
    // The last byte is still readable; the limit lies one past it.
    EXPECT_EQ(in.stream.readNextChar(), 2);
    // A try block is used because EXPECT_THROW checks the type but gives no access to the message.
    try {
        in.stream.readNextChar();
        FAIL() << "reading past the end did not throw";
    } catch (const jovException &e) {
        EXPECT_EQ(messageOf(e), "Unable to read char from buffer");
    }
    EXPECT_EQ(in.stream.getReadPosition(), 2);
}

TEST(BinaryStream, UnterminatedStringThrowsAndConsumesNothing)
{
    // The bytes are x, a, b and c with no zero among them, so the string read runs into the end of
    // the buffer.
    LoadedStream in(bytesOf({0x78, 0x61, 0x62, 0x63}));
    in.stream.readNextChar();
    try {
        in.stream.readNextString();
        FAIL() << "an unterminated string did not throw";
    } catch (const jovException &e) {
        // The same text as for a failed char read: the message does not tell that a string was
        // wanted.
        EXPECT_EQ(messageOf(e), "Unable to read char from buffer");
    }
    // Position 1, just behind the x, and not 4: the characters scanned before the failure are
    // given back, so the next read gets the a.
    EXPECT_EQ(in.stream.getReadPosition(), 1);
    EXPECT_EQ(in.stream.readNextChar(), 'a');
}

TEST(BinaryStream, ReadsWithoutBufferThrow)
{
    const std::vector<std::pair<const char *, std::function<void(jovStreamable &)>>> reads = {
        {"char", [](jovStreamable &s) { s.readNextChar(); }},
        {"int", [](jovStreamable &s) { s.readNextInt(); }},
        {"unsigned", [](jovStreamable &s) { s.readNextUnsignedInt(); }},
        {"float", [](jovStreamable &s) { s.readNextFloat(); }},
        {"short", [](jovStreamable &s) { s.readNextShort(); }},
        {"string", [](jovStreamable &s) { s.readNextString(); }},
    };
    for (const auto &r : reads) {
        SCOPED_TRACE(r.first);
        jovBinaryObject never("never loaded");
        // Five zero bytes would satisfy each read in the table, the string included, so the
        // exception comes from the missing load and not from a lack of data.
        never.write(bytesOf({0, 0, 0, 0, 0}).constData(), 5);
        EXPECT_THROW(r.second(never), jovException);
        // -1 marks a stream without a buffer; 0 would mean a loaded buffer at its start.
        EXPECT_EQ(never.getReadPosition(), -1);

        LoadedStream released(bytesOf({0, 0, 0, 0, 0}));
        // Releasing puts a loaded stream back into the state without a buffer: position -1, length
        // 0, reads throwing.
        released.stream.releaseInputBuffer();
        EXPECT_EQ(released.stream.getReadPosition(), -1);
        EXPECT_EQ(released.stream.getBufferLength(), 0);
        EXPECT_THROW(r.second(released.stream), jovException);
    }
}

// ---------------------------------------------------------------------------
// Memory object: written once, read back any number of times.

TEST(BinaryObject, ReloadStartsAgainFromFirstByte)
{
    jovBinaryObject stream("run");
    const int seven = 7;
    stream.write(&seven, 1);
    stream.write('x');
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        // A memory stream loads its own written bytes whatever name is passed, so the second pass
        // finds the same data as the first.
        ASSERT_TRUE(stream.loadInputBuffer(jovString("ignored")));
        EXPECT_EQ(stream.readNextInt(), 7);
        EXPECT_EQ(stream.readNextChar(), 'x');
        EXPECT_THROW(stream.readNextChar(), jovException);
    }
    // Writes after a load show up in the next load.
    stream.write('y');
    ASSERT_TRUE(stream.loadInputBuffer());
    // Four bytes for the int, then x and y: the load takes over the whole of what was written and
    // not just what is new.
    EXPECT_EQ(stream.getBufferLength(), 6);
}

TEST(BinaryObject, MixedRecordRoundTrip)
{
    jovBinaryObject stream("record");
    const short count = 3;
    const float values[3] = {0.5f, -1e-7f, 123456.75f};
    // Above 2147483647, the largest int, so it comes back right only through the unsigned read.
    const unsigned int id = 4000000000u;
    stream.write('s');
    stream.write(jovString("site name"));
    stream.write(&count, 1);
    stream.write(values, 3);
    stream.write(&id, 1);
    stream.write('E');

    ASSERT_TRUE(stream.loadInputBuffer());
    EXPECT_EQ(stream.readNextChar(), 's');
    EXPECT_EQ(stream.readNextString(), jovString("site name"));
    // Fatal on purpose: the reads after it depend on this field having been decoded at the right
    // place.
    ASSERT_EQ(stream.readNextShort(), 3);
    // The three floats went out in one call but carry no count of their own, so a reader has to
    // know it, here from the short before them.
    for (float v : values)
        EXPECT_EQ(stream.readNextFloat(), v);
    EXPECT_EQ(stream.readNextUnsignedInt(), id);
    EXPECT_EQ(stream.readNextChar(), 'E');
    EXPECT_EQ(stream.getReadPosition(), stream.getBufferLength());
}

// ---------------------------------------------------------------------------
// Failures raised while writing become the toolkit exception.

namespace {

template <class Base> struct FailingSink : Base
{
    using Base::Base;
    // Replaces the function through which the typed writes hand over their bytes. bad_alloc is not
    // a jovException, so a test can tell whether the write call converted it.
    void putBytes(const QByteArray &) override { throw std::bad_alloc(); }
};

struct FailingFile : FailingSink<jovBinaryFile>
{
};

struct FailingObject : FailingSink<jovBinaryObject>
{
    // Supplies the name, so that a test can create the object without arguments.
    FailingObject() : FailingSink<jovBinaryObject>(jovString("failing")) {}
};

} // namespace

TEST(BinaryStream, WriteFailuresBecomeToolkitExceptions)
{
    // Each label is also part of the expected message: "int data" must appear as "Unable to write
    // int data to stream". Renaming a row breaks the comparison.
    const std::vector<std::pair<const char *, std::function<void(jovStreamable &)>>> writes = {
        {"char", [](jovStreamable &s) { s.write('c'); }},
        {"char data", [](jovStreamable &s) { s.write("ab", 2); }},
        {"int data", [](jovStreamable &s) { int v = 1; s.write(&v, 1); }},
        {"float data", [](jovStreamable &s) { float v = 1; s.write(&v, 1); }},
        {"unsigned int data", [](jovStreamable &s) { unsigned v = 1; s.write(&v, 1); }},
        {"short data", [](jovStreamable &s) { short v = 1; s.write(&v, 1); }},
        {"long data", [](jovStreamable &s) { unsigned long v = 1; s.write(&v, 1); }},
    };
    for (const auto &w : writes) {
        SCOPED_TRACE(w.first);
        FailingObject object;
        // No file is opened, so the exceptions come from the replaced putBytes and not from the
        // disk.
        FailingFile file;
        // The casts give both pairs one type, which the braced list needs for its element type to
        // be deduced.
        for (auto target : {std::make_pair(static_cast<jovStreamable *>(&object), "stream"),
                            std::make_pair(static_cast<jovStreamable *>(&file), "filestream")}) {
            try {
                w.second(*target.first);
                // Not fatal, so the other target and the remaining rows still run.
                ADD_FAILURE() << "no exception for " << target.second;
            } catch (const jovException &e) {
                EXPECT_EQ(messageOf(e), std::string("Unable to write ") + w.first + " to " + target.second);
            }
        }
    }
}

// ---------------------------------------------------------------------------
// File stream.

TEST(BinaryFile, WritesFileAndReadsItBack)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const jovString path(dir.filePath("run.bin"));

    jovBinaryFile out;
    // The name is the path just while an output file is open: empty before opening, and empty
    // again after closing.
    EXPECT_EQ(out.getName(), jovString());
    ASSERT_TRUE(out.openForOutput(path));
    EXPECT_EQ(out.getName(), path);
    const int values[2] = {1, -1};
    out.write(values, 2);
    out.write(jovString("ab"));
    out.closeOutputFile();
    EXPECT_EQ(out.getName(), jovString());

    // Reads the file without the stream classes, so a mistake shared by their writing and reading
    // sides cannot hide.
    EXPECT_EQ(testsupport::readAll(path.toQString()).toHex(' '),
              bytesOf({0, 0, 0, 1, 0xff, 0xff, 0xff, 0xff, 0x61, 0x62, 0}).toHex(' '));

    jovBinaryFile in;
    ASSERT_TRUE(in.loadInputBuffer(path));
    // Two ints of 4 bytes, plus 3 for "ab" and its zero.
    EXPECT_EQ(in.getBufferLength(), 11);
    EXPECT_EQ(in.readNextInt(), 1);
    EXPECT_EQ(in.readNextInt(), -1);
    EXPECT_EQ(in.readNextString(), jovString("ab"));
    EXPECT_THROW(in.readNextChar(), jovException);
}

TEST(BinaryFile, OpenTruncatesAnExistingFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("old.bin");
    ASSERT_TRUE(testsupport::writeAll(path, QByteArray(100, 'z')));
    jovBinaryFile out;
    ASSERT_TRUE(out.openForOutput(jovString(path)));
    out.write('k');
    out.closeOutputFile();
    // Without truncation the k would be followed by 99 of the old z bytes.
    EXPECT_EQ(testsupport::readAll(path), QByteArray("k"));
}

TEST(BinaryFile, UnopenableFilesReportFalse)
{
    QTemporaryDir dir;
    jovBinaryFile file;
    // Opening does not create missing parent folders; it reports false and leaves the object
    // usable for the calls below.
    EXPECT_FALSE(file.openForOutput(jovString(dir.filePath("missing/folder/run.bin"))));
    // Writes without an open file are dropped, not thrown.
    EXPECT_NO_THROW(file.write('x'));
    file.closeOutputFile();

    EXPECT_FALSE(file.loadInputBuffer(jovString(dir.filePath("absent.bin"))));
    // A failed load leaves no buffer behind, so the read after it throws as on a new object.
    EXPECT_FALSE(file.hasInputBuffer());
    EXPECT_THROW(file.readNextChar(), jovException);

    // A folder is not a readable file.
    EXPECT_FALSE(file.loadInputBuffer(jovString(dir.path())));
}

TEST(BinaryFile, EmptyFileLoadsAsEmptyBuffer)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("empty.bin");
    ASSERT_TRUE(testsupport::writeAll(path, QByteArray()));
    jovBinaryFile in;
    // An empty file counts as loaded, unlike a missing one: the result is true and the position is
    // 0, not -1.
    ASSERT_TRUE(in.loadInputBuffer(jovString(path)));
    EXPECT_EQ(in.getReadPosition(), 0);
    EXPECT_EQ(in.getBufferLength(), 0);
    EXPECT_THROW(in.readNextChar(), jovException);
}

TEST(BinaryStream, NamesOfTheThreeKinds)
{
    jovStreamable bare;
    EXPECT_EQ(bare.getName(), jovString());
    // The base class can be created by itself but has no source to load from, whatever name it is
    // given.
    EXPECT_FALSE(bare.loadInputBuffer(jovString("anything")));
    jovBinaryObject object("kept name");
    object.write('a');
    object.loadInputBuffer();
    // The name given at construction outlasts writing and loading, whereas a file stream drops its
    // name on closing.
    EXPECT_EQ(object.getName(), jovString("kept name"));
}
