/*
 * Decides whether a painter's output can be written as plain 32-bit pixels and, if so, where. Each
 * test that fails gives nullopt, and the caller has to paint through QPainter; the exposed
 * rectangle is then shifted into the image and clipped there.
 */
#include "platform/direct_paint.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <QTransform>

#include <cmath>

std::optional<DirectPixels> directPixels(QPainter& painter, const QRect& exposed) {
    QPaintEngine* engine = painter.paintEngine();
    QPaintDevice* device = engine != nullptr ? engine->paintDevice() : nullptr;
    if (device == nullptr || device->devType() != QInternal::Image) {
        return std::nullopt;
    }
    const QTransform shift = painter.deviceTransform();
    if (shift.type() > QTransform::TxTranslate || shift.dx() != std::floor(shift.dx()) ||
        shift.dy() != std::floor(shift.dy())) {
        return std::nullopt;
    }
    auto* store = static_cast<QImage*>(device);
    const QImage::Format format = store->format();
    if ((format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied) ||
        store->devicePixelRatio() != 1.0) {
        return std::nullopt;
    }
    const QPoint offset(int(shift.dx()), int(shift.dy()));
    QRegion allowed = QRegion(exposed.translated(offset)) & store->rect();
    // An empty system clip means that none is set, so intersecting with it would wrongly leave
    // nothing to paint.
    if (!engine->systemClip().isEmpty()) {
        allowed &= engine->systemClip();
    }
    if (allowed.rectCount() > 1) {
        return std::nullopt;
    }
    DirectPixels direct;
    if (allowed.isEmpty()) {
        return direct;
    }
    const QRect inStore = allowed.boundingRect();
    // Back in painter coordinates: with a shift of (10, 20), an allowed area starting at (10, 20)
    // gives a target at (0, 0), while `first` points 40 bytes into row 20.
    direct.target = inStore.translated(-offset);
    direct.stride = store->bytesPerLine();
    direct.first = store->scanLine(inStore.top()) + qsizetype(inStore.left()) * 4;
    return direct;
}
