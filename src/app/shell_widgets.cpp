#include "app/shell_widgets.h"

#include <QResizeEvent>

SymbolLabel::SymbolLabel(const QString& caption, QWidget* parent) : QLabel(parent) {
    setCaption(caption);
}

void SymbolLabel::setCaption(const QString& caption) {
    caption_ = caption;
    setText(shownText(caption));
}

QString SymbolLabel::shownText(const QString& caption) {
    QString shown = caption;
    shown.replace(u'q', QChar(0x03B8));  // θ
    shown.replace(u'f', QChar(0x03C6));  // φ
    return shown;
}

namespace {

// A panel of fixed width that also keeps the height the status bar's layout
// gave it. A label whose size is fixed both ways changes no layout when its
// text changes; otherwise every new text (four on each pointer move) would
// have the bar measure its labels and lay itself out again before painting.
class FixedPanel final : public QLabel {
public:
    explicit FixedPanel(QWidget* parent) : QLabel(parent) {}

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        if (minimumHeight() != height() || maximumHeight() != height()) {
            setFixedHeight(height());
        }
    }
};

}  // namespace

StatusPanels::StatusPanels(QWidget* parent) : QStatusBar(parent) {
    static constexpr int kWidths[kPanelCount] = {100, 100, 100, 100, 50};
    for (int i = 0; i < kPanelCount; ++i) {
        QLabel* label = i < kPanelCount - 1 ? new FixedPanel(this) : new QLabel(this);
        label->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setTextFormat(Qt::PlainText);
        if (i < kPanelCount - 1) {
            label->setFixedWidth(kWidths[i]);
            addWidget(label);
        } else {
            // A long file name must not widen the window.
            label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            label->setMinimumWidth(kWidths[i]);
            addWidget(label, 1);
        }
        panels_[std::size_t(i)] = label;
    }
    notice_ = new QLabel(this);
    notice_->setObjectName(QStringLiteral("StatusNotice"));
    notice_->setAccessibleName(QStringLiteral("Message"));
    notice_->setTextFormat(Qt::PlainText);
    addPermanentWidget(notice_);
    noticeTimer_ = new QTimer(this);
    noticeTimer_->setSingleShot(true);
    connect(noticeTimer_, &QTimer::timeout, notice_, &QLabel::clear);
    setFixedHeight(21);
}

void StatusPanels::showNotice(const QString& text) {
    notice_->setText(text);
    noticeTimer_->start(kNoticeMs);
}

QString StatusPanels::notice() const {
    return notice_->text();
}

QString StatusPanels::panelText(int panel) const {
    return panels_.at(std::size_t(panel))->text();
}

void StatusPanels::setPanelText(int panel, const QString& text) {
    panels_.at(std::size_t(panel))->setText(text);
}
