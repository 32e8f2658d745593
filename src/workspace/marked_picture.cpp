/*
 * Shows a picture with markers drawn over it while the picture's own pixels stay untouched. The
 * picture is cut into tiles: a Marked tile has its own copy with the markers composed in, a Plain
 * one is read straight from the picture, and a Stale one is settled by compose() when its area is
 * next asked for. Edits reach the tiles through invalidate(), refresh() and addOnTop();
 * forEachPiece(), plain() and region() compose first and then read. Sampled drawing bypasses the
 * tiles and writes marker pixels directly into a caller's buffer.
 */
#include "workspace/marked_picture.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/native_pixels.h"
#include "workspace/marker_layer.h"
#include "workspace/markers.h"

MarkedPicture::MarkedPicture(const Bitmap& picture, const MarkerLayer& layer)
    : picture_(picture), layer_(layer) {}

// Matches the tile grid to the picture's present size; the methods that work on tiles call it
// first. A change of size discards every tile, because an index stands for another place once the
// number of columns differs.
void MarkedPicture::fit() {
    const QSize size(picture_.Width(), picture_.Height());
    if (size == size_ && !tiles_.empty()) {
        return;
    }
    size_ = size;
    // Rounded up, so a partly filled last column still gets a tile: a width of kTileSize + 1 gives
    // two columns, the second one pixel wide.
    columns_ = (size.width() + kTileSize - 1) / kTileSize;
    rows_ = (size.height() + kTileSize - 1) / kTileSize;
    tiles_.assign(std::size_t(columns_) * std::size_t(rows_), Tile::Stale);
    marked_.clear();
}

// With no tiles left, the next fit() builds the grid anew even if the picture's size is the same
// as before.
void MarkedPicture::reset() {
    size_ = QSize();
    tiles_.clear();
    marked_.clear();
}

// Indices run row by row, so the remainder is the column and the quotient the row. Tiles at the
// right and bottom edges are cut to the picture. Needs a fitted grid with at least one column, as
// it divides by columns_.
QRect MarkedPicture::tileRect(int index) const {
    const int column = index % columns_;
    const int row = index / columns_;
    return QRect(column * kTileSize, row * kTileSize, kTileSize, kTileSize) &
           QRect(QPoint(0, 0), size_);
}

// Only marks the tiles; nothing is drawn here. A copy that a tile already had stays in marked_
// until compose() erases it, so a Stale tile's entry must not be read.
void MarkedPicture::invalidate(const QRect& area) {
    fit();
    const QRect inside = area & QRect(QPoint(0, 0), size_);
    if (inside.isEmpty()) {
        return;
    }
    // QRect's bottom() and right() are the last pixels inside, hence the inclusive comparisons.
    for (int row = inside.top() / kTileSize; row <= inside.bottom() / kTileSize; ++row) {
        for (int column = inside.left() / kTileSize; column <= inside.right() / kTileSize;
             ++column) {
            tiles_[std::size_t(row) * std::size_t(columns_) + std::size_t(column)] = Tile::Stale;
        }
    }
}

// Returns the tile's composed copy, made from the picture's bare pixels on first use. An existing
// copy is returned as it is, markers included, so a tile to be composed afresh must have had its
// old entry erased before.
Bitmap& MarkedPicture::tileCopy(int index) {
    auto [it, added] = marked_.try_emplace(index);
    if (added) {
        const QRect tile = tileRect(index);
        it->second = Bitmap::blankLike(picture_, tile.width(), tile.height());
        it->second.canvas().CopyRect(TRect{0, 0, tile.width(), tile.height()}, picture_,
                                     TRect::fromQRect(tile));
    }
    return it->second;
}

namespace {

// Draws one marker into a tile's copy. `origin` is the tile's top-left corner in the picture; clip
// and marker position are both moved by it, so a marker that spans several tiles continues without
// a seam from one copy to the next.
void drawInto(Bitmap& tile, QPoint origin, const QRect& clip, const LayerMarker& m) {
    Canvas& canvas = tile.canvas();
    canvas.PenColor = m.color;
    canvas.FontColor = m.color;
    paintMarker(canvas, TRect::fromQRect(clip.translated(-origin)), m.x - origin.x(),
                m.y - origin.y(), markerLabel(m.kind, m.n));
}

}  // namespace

// Adds a marker without recomposing the tiles under it. This holds only for a marker above all
// others there, and the layer must hold it too by the time a Stale tile is composed.
void MarkedPicture::addOnTop(const LayerMarker& m) {
    fit();
    const QRect patch = MarkerLayer::markerArea(m) & QRect(QPoint(0, 0), size_);
    if (patch.isEmpty()) {
        return;
    }
    for (int row = patch.top() / kTileSize; row <= patch.bottom() / kTileSize; ++row) {
        for (int column = patch.left() / kTileSize; column <= patch.right() / kTileSize;
             ++column) {
            const int index = row * columns_ + column;
            Tile& state = tiles_[std::size_t(index)];
            if (state == Tile::Stale) {
                continue;  // composed at the next paint, the marker with it
            }
            // Drawn last, the marker lies over everything in the tile.
            const QRect tile = tileRect(index);
            // A Plain tile has no entry in marked_, so its copy starts here from the picture; a
            // Marked one already holds the markers below this one.
            drawInto(tileCopy(index), tile.topLeft(), patch & tile, m);
            state = Tile::Marked;
        }
    }
}

// Repairs an area after its pixels or markers changed. Marked tiles are mended in place, only
// within the area, which spares composing them whole.
void MarkedPicture::refresh(const QRect& area) {
    fit();
    const QRect inside = area & QRect(QPoint(0, 0), size_);
    if (inside.isEmpty()) {
        return;
    }
    std::vector<std::pair<int, QRect>> mended;
    for (int row = inside.top() / kTileSize; row <= inside.bottom() / kTileSize; ++row) {
        for (int column = inside.left() / kTileSize; column <= inside.right() / kTileSize;
             ++column) {
            const int index = row * columns_ + column;
            Tile& state = tiles_[std::size_t(index)];
            if (state == Tile::Marked) {
                const QRect tile = tileRect(index);
                const QRect part = inside & tile;
                Bitmap& copy = marked_.at(index);
                // Puts the bare picture back first, which wipes every marker from this part; those
                // still in the layer are drawn again below. The tile stays Marked even if none is
                // left, its copy then simply showing the picture there.
                copy.canvas().CopyRect(TRect::fromQRect(part.translated(-tile.topLeft())),
                                       picture_, TRect::fromQRect(part));
                mended.emplace_back(index, part);
            } else {
                // A Plain tile has no copy to mend, but a marker may now lie over it, so compose()
                // has to decide again.
                state = Tile::Stale;
            }
        }
    }
    if (mended.empty()) {
        return;
    }
    // The markers over the area, in their order, each clipped to it.
    layer_.forEachMeeting(inside, [&](const LayerMarker& m) {
        const QRect patch = MarkerLayer::markerArea(m);
        for (const auto& [index, part] : mended) {
            const QRect clip = patch & part;
            if (!clip.isEmpty()) {
                // The clip matters for the order of overlapping markers: outside the mended part
                // the old pixels remain, and a lower marker drawn there again would cover those
                // above it.
                drawInto(marked_.at(index), tileRect(index).topLeft(), clip, m);
            }
        }
    });
}

// Settles every Stale tile that `area` touches as Marked or Plain. Tiles already settled are left
// alone, so repeated calls over an unchanged area only look at the states.
void MarkedPicture::compose(const QRect& area) {
    fit();
    const QRect inside = area & QRect(QPoint(0, 0), size_);
    if (inside.isEmpty()) {
        return;
    }
    const int c0 = inside.left() / kTileSize;
    const int c1 = inside.right() / kTileSize;
    const int r0 = inside.top() / kTileSize;
    const int r1 = inside.bottom() / kTileSize;
    std::vector<int> pending;
    for (int row = r0; row <= r1; ++row) {
        for (int column = c0; column <= c1; ++column) {
            const int index = row * columns_ + column;
            if (tiles_[std::size_t(index)] == Tile::Stale) {
                pending.push_back(index);
                // Drops what an invalidated tile had composed; otherwise tileCopy() would hand
                // back the old copy and the new markers would go over outdated pixels.
                marked_.erase(index);
            }
        }
    }
    if (pending.empty()) {
        return;
    }
    // One pass over the markers in their order, each drawn into the pending
    // tiles it meets; a tile gets its own copy of the picture's pixels at
    // the first marker that meets it.
    const auto isPending = [&](int index) {
        // The search relies on `pending` being sorted, which it is because the loops above collect
        // indices row by row in rising order.
        return std::binary_search(pending.begin(), pending.end(), index);
    };
    const QRect pictureRect(QPoint(0, 0), size_);
    // The whole tiles that may be pending: a marker outside `area` but in
    // one of them is drawn into it too.
    const QRect tiles = QRect(c0 * kTileSize, r0 * kTileSize, (c1 - c0 + 1) * kTileSize,
                              (r1 - r0 + 1) * kTileSize) &
                        pictureRect;
    layer_.forEachMeeting(tiles, [&](const LayerMarker& m) {
        const QRect patch = MarkerLayer::markerArea(m) & pictureRect;
        if (patch.isEmpty()) {
            return;
        }
        // Limited to the block's rows and columns, as a marker on its border may reach into tiles
        // beyond it.
        for (int row = std::max(patch.top() / kTileSize, r0);
             row <= std::min(patch.bottom() / kTileSize, r1); ++row) {
            for (int column = std::max(patch.left() / kTileSize, c0);
                 column <= std::min(patch.right() / kTileSize, c1); ++column) {
                const int index = row * columns_ + column;
                if (!isPending(index)) {
                    continue;
                }
                const QRect tile = tileRect(index);
                drawInto(tileCopy(index), tile.topLeft(), patch & tile, m);
            }
        }
    });
    for (const int index : pending) {
        // Whether a copy exists tells if any marker met the tile: with tiles 5 and 6 pending and a
        // marker over 6 alone, 6 becomes Marked and 5 Plain.
        tiles_[std::size_t(index)] = marked_.contains(index) ? Tile::Marked : Tile::Plain;
    }
}

// Hands out `area` as pieces that do not overlap, each with the image to read and the position in
// it where the piece starts: picture coordinates for plain pieces, tile coordinates for marked
// ones.
void MarkedPicture::forEachPiece(const QRect& area, const PieceFn& show) {
    fit();
    const QRect inside = area & QRect(QPoint(0, 0), size_);
    if (inside.isEmpty()) {
        return;
    }
    compose(inside);
    // Neighbouring tiles without markers are shown as one piece of the
    // picture, row by row.
    for (int row = inside.top() / kTileSize; row <= inside.bottom() / kTileSize; ++row) {
        QRect plain;
        const auto flush = [&] {
            if (!plain.isEmpty()) {
                show(plain, picture_.image(), plain.topLeft());
                plain = QRect();
            }
        };
        for (int column = inside.left() / kTileSize; column <= inside.right() / kTileSize;
             ++column) {
            const int index = row * columns_ + column;
            const QRect tile = tileRect(index);
            const QRect part = tile & inside;
            if (tiles_[std::size_t(index)] == Tile::Marked) {
                // The run of plain tiles ends here; joined across a marked tile, it would cover
                // that tile with bare picture pixels. Plain, plain, marked, plain gives three
                // pieces.
                flush();
                show(part, marked_.at(index).image(), part.topLeft() - tile.topLeft());
            } else {
                plain = plain.isEmpty() ? part : (plain | part);
            }
        }
        flush();
    }
}

// Draws only those marker pixels that fall on the sampled columns and rows, over picture pixels
// already in the buffer. `first` is the 32-bit pixel for the first column and row, and both lists
// must be in rising order. False means the caller has to draw the area another way, overwriting it
// all, since some markers may already be drawn.
bool MarkedPicture::drawSampled(std::span<const int> columns, std::span<const int> rows,
                                uchar* first, qsizetype stride) const {
    if (columns.empty() || rows.empty() || layer_.empty()) {
        return true;
    }
    // Where the picture stores every colour as it is, a marker's pixel shows
    // its colour; elsewhere the colour drawn is the nearest the format holds.
    if (!NativePixels::isTrueColour(picture_.image().format())) {
        return false;
    }
    if (!Canvas::labelsFromGlyphs()) {
        return false;
    }
    // The label's box takes the brush of a canvas as the tiles have it.
    static const QRgb brush = [] {
        Bitmap canvasOwner;
        return toQColor(canvasOwner.canvas().BrushColor).rgb() | 0xFF000000U;
    }();
    const QRect area(QPoint(columns.front(), rows.front()), QPoint(columns.back(), rows.back()));
    // The first sampled column (row) at or past each picture column (row)
    // the area spans, for a marker's patch to find its samples at once.
    const auto firsts = [](std::span<const int> taken, std::vector<std::uint32_t>& at) {
        // One entry for each picture column from the first to the last sampled, and one past it
        // that holds the number of samples. Columns 4, 7, 10 give 0, 1, 1, 1, 2, 2, 2, 3 for
        // picture columns 4 to 11.
        at.assign(std::size_t(taken.back()) - std::size_t(taken.front()) + 2, 0);
        std::size_t k = 0;
        for (std::size_t p = 0; p < at.size(); ++p) {
            while (k < taken.size() && taken[k] < taken.front() + int(p)) {
                ++k;
            }
            at[p] = std::uint32_t(k);
        }
    };
    thread_local std::vector<std::uint32_t> columnStarts;
    thread_local std::vector<std::uint32_t> rowStarts;
    firsts(columns, columnStarts);
    firsts(rows, rowStarts);
    const auto fromColumn = [&](int x) {
        // Clamping makes a marker that begins before the area start at sample 0 and one that ends
        // past it stop at the last entry, the sample count.
        return std::size_t(columnStarts[std::size_t(std::clamp(x - columns.front(), 0,
                                                               int(columnStarts.size()) - 1))]);
    };
    const auto fromRow = [&](int y) {
        return std::size_t(
            rowStarts[std::size_t(std::clamp(y - rows.front(), 0, int(rowStarts.size()) - 1))]);
    };
    bool drawn = true;
    layer_.forEachMeeting(area, [&](const LayerMarker& m) {
        if (!drawn) {
            return;
        }
        // Not cut to the picture, unlike in compose(): the offsets below count from the marker's
        // own corner. With the patch starting at -3, picture column 0 is column 3 of the shape.
        const QRect patch = MarkerLayer::markerArea(m);
        const std::size_t i0 = fromColumn(patch.left());
        // One past the patch's last column, so i0 to i1 is half open. With columns 4, 7, 10, a
        // patch over 5 to 8 gives 1 and 2, the sample at 7; one over 5 to 6 gives 1 and 1,
        // nothing.
        const std::size_t i1 = fromColumn(patch.right() + 1);
        const std::size_t j0 = fromRow(patch.top());
        const std::size_t j1 = fromRow(patch.bottom() + 1);
        if (i0 >= i1 || j0 >= j1) {
            return;  // between the pixels shown
        }
        const std::optional<MarkerShape> shape = MarkerShape::of(m.kind, m.n);
        if (!shape) {
            // The callback cannot end the pass from here, so the flag makes it skip the remaining
            // markers.
            drawn = false;
            return;
        }
        const QRgb colour = toQColor(m.color).rgb() | 0xFF000000U;
        for (std::size_t j = j0; j < j1; ++j) {
            auto* out = reinterpret_cast<QRgb*>(first + qsizetype(j) * stride);
            const int dy = rows[j] - patch.top();
            for (std::size_t i = i0; i < i1; ++i) {
                switch (shape->at(columns[i] - patch.left(), dy)) {
                case MarkerShape::Cover::None:
                    break;
                case MarkerShape::Cover::Marker:
                    out[i] = colour;
                    break;
                case MarkerShape::Cover::Brush:
                    out[i] = brush;
                    break;
                }
            }
        }
    });
    return drawn;
}

// Tells whether no tile touched by `area` is Marked. The answer is by whole tiles: a marker
// elsewhere in a touched tile makes it false. An area outside the picture counts as plain.
bool MarkedPicture::plain(const QRect& area) {
    fit();
    const QRect inside = area & QRect(QPoint(0, 0), size_);
    if (inside.isEmpty()) {
        return true;
    }
    compose(inside);
    for (int row = inside.top() / kTileSize; row <= inside.bottom() / kTileSize; ++row) {
        for (int column = inside.left() / kTileSize; column <= inside.right() / kTileSize;
             ++column) {
            if (tiles_[std::size_t(row) * std::size_t(columns_) + std::size_t(column)] ==
                Tile::Marked) {
                return false;
            }
        }
    }
    return true;
}

// Returns a separate bitmap of the area with its markers. It is cut to the picture first, so an
// area starting at x = -5 yields a bitmap whose column 0 is picture column 0; nothing inside gives
// an empty one.
Bitmap MarkedPicture::region(const QRect& area) {
    fit();
    const QRect inside = area & QRect(QPoint(0, 0), size_);
    if (inside.isEmpty()) {
        return {};
    }
    Bitmap out = Bitmap::blankLike(picture_, inside.width(), inside.height());
    compose(inside);
    for (int row = inside.top() / kTileSize; row <= inside.bottom() / kTileSize; ++row) {
        for (int column = inside.left() / kTileSize; column <= inside.right() / kTileSize;
             ++column) {
            const int index = row * columns_ + column;
            const QRect tile = tileRect(index);
            const QRect part = tile & inside;
            // The same part in three coordinate systems: the result's here, the tile's when read
            // from a composed copy, and the picture's when read from the picture itself.
            const TRect onto = TRect::fromQRect(part.translated(-inside.topLeft()));
            if (tiles_[std::size_t(index)] == Tile::Marked) {
                out.canvas().CopyRect(onto, marked_.at(index),
                                      TRect::fromQRect(part.translated(-tile.topLeft())));
            } else {
                out.canvas().CopyRect(onto, picture_, TRect::fromQRect(part));
            }
        }
    }
    return out;
}
