#include "app/grafelto_application.h"

#include <QIconEngine>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

#include "platform/error_report.h"

namespace {

// A standard icon of the style, asked of it when first shown. The menu
// bar and the tool bar each make an extension button ("more") with such an
// icon when they are built; the style reads it from a picture file, and the
// first picture file read makes Qt load every image format plug-in, a few
// milliseconds of the start-up for a button that shows only when a window
// is too narrow for its menus.
class StyleIconEngine final : public QIconEngine {
public:
    StyleIconEngine(QStyle* style, QStyle::StandardPixmap which, const QStyleOption* option)
        : style_(style), which_(which), hasOption_(option != nullptr) {
        if (option != nullptr) {
            option_ = *option;  // its direction and state; the widget may be gone by then
        }
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().pixmap(size, mode, state);
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return icon().availableSizes(mode, state);
    }
    QIconEngine* clone() const override { return new StyleIconEngine(*this); }
    QString key() const override { return QStringLiteral("GrafeltoStyleIcon"); }

private:
    const QIcon& icon() {
        if (!asked_) {
            asked_ = true;
            if (style_ != nullptr) {
                icon_ = style_->standardIcon(which_, hasOption_ ? &option_ : nullptr);
            }
        }
        return icon_;
    }

    QPointer<QStyle> style_;
    QStyle::StandardPixmap which_;
    bool hasOption_;
    QStyleOption option_;
    bool asked_ = false;
    QIcon icon_;
};

// The platform's own style, with the extension buttons' icons asked for
// when first shown.
class StartupStyle final : public QProxyStyle {
public:
    explicit StartupStyle(QStyle* base) : QProxyStyle(base) {}

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option,
                       const QWidget* widget) const override {
        if (which == SP_ToolBarHorizontalExtensionButton ||
            which == SP_ToolBarVerticalExtensionButton) {
            return QIcon(new StyleIconEngine(baseStyle(), which, option));
        }
        return QProxyStyle::standardIcon(which, option, widget);
    }
};

}  // namespace

GrafeltoApplication::GrafeltoApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Grafelto"));
    setApplicationVersion(QStringLiteral("1.9"));
    if (QStyle* base = QStyleFactory::create(style()->name())) {
        setStyle(new StartupStyle(base));
    }
}

bool GrafeltoApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ErrorReport::show(std::current_exception());
        return true;
    }
}
