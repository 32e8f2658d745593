#pragma once

#include <QByteArrayView>
#include <QString>

// Text in the 8-bit character set of older installations (Windows-1252):
// bytes 0x80 to 0x9F map to the typographic characters of that set, the five
// bytes it leaves unassigned map to the control characters of the same
// value, and every other byte is the Latin-1 character of that value.
QString decodeWindows1252(QByteArrayView bytes);
