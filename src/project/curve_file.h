#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/types.h"

// The curves companion of an extended project set (NAME_curves.txt): every
// curve with its name, colour and points, each point with its exact picture
// position, its marker pixel and its two table texts. UTF-8 text, lines
// ending in CR LF, fields split by TABs; a TAB, CR, LF or backslash in a
// name or text is written \t, \r, \n or \\:
//
//   Grafelto curves 1
//   current TAB index of the current curve (0 for the first)
//   curve TAB point count TAB #RRGGBB TAB name
//   exact x TAB exact y TAB pixel x TAB pixel y TAB X text TAB Y text   (a line per point)
//   curve ...
//   end
//
// Exact positions are the shortest decimal texts that read back to the same
// double.
struct CurveFile {
    struct Point {
        double exactX = 0;
        double exactY = 0;
        TPoint pixel{};
        QString x;
        QString y;
        friend bool operator==(const Point&, const Point&) = default;
    };
    struct Curve {
        QString name;
        TColor color = clBlack;
        std::vector<Point> points;
        friend bool operator==(const Curve&, const Curve&) = default;
    };

    static constexpr int kMaxCurves = 1000;
    static constexpr std::int64_t kMaxFileSize = std::int64_t(1) << 30;

    int current = 0;
    std::vector<Curve> curves;

    QByteArray encode() const;
    // The same text made a line at a time, for work that holds its points
    // in another form: begin, then each curve followed by its points, then
    // end.
    class Writer final {
    public:
        void begin(int current);
        void curve(const QString& name, TColor color, std::size_t points);
        void point(double exactX, double exactY, TPoint pixel, QStringView x, QStringView y);
        QByteArray end();

    private:
        QByteArray out_;
    };
    // Reads a whole file or throws GrafeltoError naming `fileName` and what
    // is wrong: every count is checked against the bytes left before
    // anything is set aside for it, and at most `maxPoints` points in all
    // are read.
    static CurveFile parse(QByteArrayView bytes, const QString& fileName, std::int64_t maxPoints);

    friend bool operator==(const CurveFile&, const CurveFile&) = default;
};
