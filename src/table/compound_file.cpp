#include "table/compound_file.h"

#include <cstdint>

#include "platform/errors.h"
#include "table/little_endian.h"

using namespace LittleEndian;

namespace CompoundFile {

namespace {

constexpr qsizetype kSectorSize = 512;
constexpr qsizetype kMiniSectorSize = 64;
constexpr qsizetype kEntriesPerSector = kSectorSize / 4;  // FAT and mini FAT entries
constexpr qsizetype kDirEntrySize = 128;
constexpr qsizetype kHeaderFatSlots = 109;  // FAT sectors the header lists itself

// Special sector numbers.
constexpr std::uint32_t kFatSect = 0xFFFFFFFD;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFreeSect = 0xFFFFFFFF;
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;

enum ObjectType : std::uint8_t { kUnused = 0, kStream = 2, kRoot = 5 };
constexpr std::uint8_t kBlack = 1;

qsizetype ceilDiv(qsizetype a, qsizetype b) {
    return (a + b - 1) / b;
}

// One 128-byte directory entry. An unused entry has an empty name and no
// links; the others have no siblings, and the root's only child is entry 1.
void putDirEntry(QByteArray& out, const QString& name, ObjectType type, std::uint32_t child,
                 std::uint32_t startSector, std::uint64_t size) {
    [[maybe_unused]] const qsizetype start = out.size();
    const qsizetype nameUnits = name.size();
    for (qsizetype i = 0; i < nameUnits; ++i) {
        put<quint16>(out, name[i].unicode());
    }
    out.append(64 - 2 * nameUnits, '\0');  // terminator and padding of the name field
    put<quint16>(out, std::uint16_t(type == kUnused ? 0 : 2 * (nameUnits + 1)));
    put<quint8>(out, type);
    put<quint8>(out, type == kUnused ? 0 : kBlack);
    put<quint32>(out, kNoStream);  // left sibling
    put<quint32>(out, kNoStream);  // right sibling
    put<quint32>(out, child);
    out.append(16, '\0');  // class id
    put<quint32>(out, 0);  // state bits
    put<quint64>(out, 0);  // creation time
    put<quint64>(out, 0);  // modification time
    put<quint32>(out, startSector);
    put<quint64>(out, size);
    Q_ASSERT(out.size() - start == kDirEntrySize);
}

// Appends `count` chain links starting at `first`: each entry points to the
// next sector, the last ends the chain.
void putChain(QByteArray& table, std::uint32_t first, qsizetype count) {
    for (qsizetype i = 0; i < count; ++i) {
        put<quint32>(table, i + 1 < count ? std::uint32_t(first + i + 1) : kEndOfChain);
    }
}

void padTo(QByteArray& out, qsizetype multiple, char fill) {
    const qsizetype rest = out.size() % multiple;
    if (rest != 0) {
        out.append(multiple - rest, fill);
    }
}

}  // namespace

QByteArray build(const QString& name, const QByteArray& data) {
    Q_ASSERT(!name.isEmpty() && name.size() <= 31);
    const qsizetype size = data.size();
    const bool mini = size < kMiniStreamCutoff;

    // Sectors, in file order: the stream (or the mini stream that holds it),
    // the mini FAT, the directory, the FAT.
    const qsizetype miniSectors = mini ? ceilDiv(size, kMiniSectorSize) : 0;
    const qsizetype dataSectors =
        mini ? ceilDiv(miniSectors * kMiniSectorSize, kSectorSize) : ceilDiv(size, kSectorSize);
    const qsizetype miniFatSectors = ceilDiv(miniSectors, kEntriesPerSector);
    const qsizetype dirSectors = 1;
    const qsizetype used = dataSectors + miniFatSectors + dirSectors;
    qsizetype fatSectors = 1;
    while (fatSectors * kEntriesPerSector < used + fatSectors) {
        ++fatSectors;
    }
    if (fatSectors > kHeaderFatSlots) {
        throw GrafeltoError(QStringLiteral("The exported table is too large for the file format."));
    }
    const auto dataStart = std::uint32_t(0);
    const auto miniFatStart = std::uint32_t(dataSectors);
    const auto dirStart = std::uint32_t(dataSectors + miniFatSectors);
    const auto fatStart = std::uint32_t(dirStart + dirSectors);

    QByteArray out;
    out.reserve((1 + used + fatSectors) * kSectorSize);

    // Header.
    out.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    out.append(16, '\0');       // class id
    put<quint16>(out, 0x003E);  // minor version
    put<quint16>(out, 0x0003);  // major version 3: 512-byte sectors
    put<quint16>(out, 0xFFFE);  // byte order: little-endian
    put<quint16>(out, 9);       // sector size 2^9
    put<quint16>(out, 6);       // mini sector size 2^6
    out.append(6, '\0');
    put<quint32>(out, 0);  // directory sectors: always 0 in version 3
    put<quint32>(out, std::uint32_t(fatSectors));
    put<quint32>(out, dirStart);
    put<quint32>(out, 0);  // transaction signature
    put<quint32>(out, std::uint32_t(kMiniStreamCutoff));
    put<quint32>(out, miniFatSectors > 0 ? miniFatStart : kEndOfChain);
    put<quint32>(out, std::uint32_t(miniFatSectors));
    put<quint32>(out, kEndOfChain);  // no DIFAT sectors
    put<quint32>(out, 0);
    for (qsizetype i = 0; i < kHeaderFatSlots; ++i) {
        put<quint32>(out, i < fatSectors ? std::uint32_t(fatStart + i) : kFreeSect);
    }
    Q_ASSERT(out.size() == kSectorSize);

    // The stream, or the mini stream holding it, padded to whole sectors.
    out.append(data);
    padTo(out, kSectorSize, '\0');

    // The mini FAT: one chain through the stream's mini sectors.
    if (miniFatSectors > 0) {
        QByteArray miniFat;
        putChain(miniFat, 0, miniSectors);
        while (miniFat.size() < miniFatSectors * kSectorSize) {
            put<quint32>(miniFat, kFreeSect);
        }
        out.append(miniFat);
    }

    // The directory: the root storage, the stream, two unused entries.
    const bool empty = size == 0;
    putDirEntry(out, QStringLiteral("Root Entry"), kRoot, 1,
                mini && !empty ? dataStart : kEndOfChain,
                std::uint64_t(miniSectors * kMiniSectorSize));
    putDirEntry(out, name, kStream, kNoStream, empty ? kEndOfChain : (mini ? 0 : dataStart),
                std::uint64_t(size));
    putDirEntry(out, QString(), kUnused, kNoStream, 0, 0);
    putDirEntry(out, QString(), kUnused, kNoStream, 0, 0);

    // The FAT.
    QByteArray fat;
    putChain(fat, dataStart, dataSectors);
    putChain(fat, miniFatStart, miniFatSectors);
    putChain(fat, dirStart, dirSectors);
    for (qsizetype i = 0; i < fatSectors; ++i) {
        put<quint32>(fat, kFatSect);
    }
    while (fat.size() < fatSectors * kSectorSize) {
        put<quint32>(fat, kFreeSect);
    }
    out.append(fat);
    Q_ASSERT(out.size() == (1 + used + fatSectors) * kSectorSize);
    return out;
}

}  // namespace CompoundFile
