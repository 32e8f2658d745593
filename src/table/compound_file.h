#pragma once

#include <QByteArray>
#include <QString>

// A writer for the compound file container that Office 97-2003 documents
// live in: a small FAT file system inside one file (version 3, 512-byte
// sectors). It holds exactly one stream below the root storage, which is all
// a spreadsheet export needs ("Workbook").
//
// A stream shorter than 4096 bytes goes into the mini stream (64-byte mini
// sectors), as readers expect of short streams; a longer one takes whole
// sectors. Streams up to about 6.8 MB fit in the 109 FAT sectors that the
// header can list; anything larger throws GrafeltoError.
namespace CompoundFile {

// Streams shorter than this live in the mini stream.
constexpr qsizetype kMiniStreamCutoff = 4096;

// The bytes of a compound file whose root storage holds one stream `name`
// (at most 31 characters) with the bytes `data`.
QByteArray build(const QString& name, const QByteArray& data);

}  // namespace CompoundFile
