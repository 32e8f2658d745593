#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

#include <cstdint>
#include <functional>
#include <span>
#include <unordered_map>
#include <vector>

#include "platform/bitmap.h"

class MarkerLayer;
struct LayerMarker;

// The picture as the user sees it: its own pixels with the marker layer
// drawn over them. Composed in square tiles, only where markers lie and only
// when a tile is shown, and kept until something changes under it, so a
// paint after an edit costs the tiles the edit touched, whatever the
// number of markers elsewhere; tiles without a marker show the picture's
// own pixels.
class MarkedPicture final {
public:
    static constexpr int kTileSize = 256;

    MarkedPicture(const Bitmap& picture, const MarkerLayer& layer);

    // The look changed in `area` (picture coordinates).
    void invalidate(const QRect& area);
    // The same for a small area: composed tiles are mended there at once,
    // the picture's pixels and the markers over them drawn again in that
    // area alone, rather than composed whole at the next paint.
    void refresh(const QRect& area);
    // `marker` was drawn over all the others: composed tiles take it at
    // once.
    void addOnTop(const LayerMarker& marker);
    // The picture was replaced or its size changed.
    void reset();

    // What covers `area` of the picture, piece by piece: `part` (picture
    // coordinates, inside `area` and the picture) is shown by `image` from
    // pixel `at` on.
    using PieceFn = std::function<void(const QRect& part, const QImage& image, QPoint at)>;
    void forEachPiece(const QRect& area, const PieceFn& show);

    // A copy of `area` (kept inside the picture) as it is shown, in the
    // picture's own pixel format: the magnifier's source.
    Bitmap region(const QRect& area);
    // For a view that shows only some of the picture's pixels: draws over
    // `first` (32-bit rows `stride` bytes apart, row j and column i showing
    // picture pixel (columns[i], rows[j]), both ascending and inside the
    // picture) the markers' pixels among those, in their order, without
    // composing a tile. The pixels under them must be there already: the
    // picture's own. False where the markers cannot be drawn so (a picture
    // format that changes the colours drawn, labels drawn another way): the
    // rows are then to be filled again from the composed tiles.
    bool drawSampled(std::span<const int> columns, std::span<const int> rows, uchar* first,
                     qsizetype stride) const;
    // Whether no marker lies over `area`, so that the picture itself shows
    // it (its tiles composed first).
    bool plain(const QRect& area);

private:
    enum class Tile : std::uint8_t { Stale, Plain, Marked };

    void fit();
    QRect tileRect(int index) const;
    // The composed copy of tile `index`, made from the picture's pixels
    // when it has none.
    Bitmap& tileCopy(int index);
    // Composes the stale tiles that meet `area`.
    void compose(const QRect& area);

    const Bitmap& picture_;
    const MarkerLayer& layer_;
    QSize size_;
    int columns_ = 0;
    int rows_ = 0;
    std::vector<Tile> tiles_;
    std::unordered_map<int, Bitmap> marked_;
};
