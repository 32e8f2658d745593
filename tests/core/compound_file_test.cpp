/*
 * Wraps made-up bytes in a compound file, has another program read the file, and compares what
 * comes back.
 */
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/external_tool.h"
#include "table/compound_file.h"

namespace {

// The same bytes on each run, so a failure repeats, yet varied enough for a misplaced sector to
// show.
QByteArray patternBytes(qsizetype size) {
    QByteArray data(size, Qt::Uninitialized);
    // The seed must not be zero, or the shifts below would yield zeros for ever.
    std::uint32_t x = 2463534242u;
    for (qsizetype i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        data[i] = char(x & 0xFF);
    }
    return data;
}

// The stream must come back byte for byte through an independent reader,
// olefile, with its defect checks raised to errors. The sizes cover both
// storage paths and the sector arithmetic at their edges.
TEST(CompoundFileTest, StreamReadsBackThroughAnIndependentReader) {
    struct Case {
        qsizetype size;
        const char* what;
    };
    // A mini sector has 64 bytes, so 130 leaves 2 in the third. 70000 bytes need 137 sectors of
    // 512, more than the 128 entries one FAT sector holds.
    const Case cases[] = {
        {1, "one byte, in the mini stream"},
        {130, "a few mini sectors, the last one partly used"},
        {4095, "the longest stream kept in the mini stream"},
        {4096, "the shortest stream kept in whole sectors"},
        {5000, "whole sectors, the last one partly used"},
        {70000, "a stream whose FAT takes two sectors"},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray data = patternBytes(c.size);
        const QByteArray file = CompoundFile::build(QStringLiteral("Workbook"), data);
        EXPECT_EQ(file.size() % 512, 0);

        const QString path = dir.filePath(QStringLiteral("f%1.bin").arg(c.size));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(file);
        // Closing flushes the buffered bytes before the reader opens the file.
        out.close();

        const QJsonObject streams =
            readCompoundFile(path).value(QStringLiteral("streams")).toObject();
        ASSERT_EQ(streams.keys(), QStringList{QStringLiteral("Workbook")});
        // Compared as hex, since JSON text cannot carry arbitrary bytes.
        EXPECT_EQ(streams.value(QStringLiteral("Workbook")).toString().toLatin1(), data.toHex());
    }
}

}  // namespace
