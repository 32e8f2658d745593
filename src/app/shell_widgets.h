#pragma once

#include <QLabel>
#include <QStatusBar>
#include <QTimer>

#include <array>

// A label whose stored caption is written for a symbol typeface, in which the
// Latin letters q and f show as the Greek theta and phi. It keeps that caption
// ("q = 26.6") and shows the Greek letters themselves ("θ = 26.6").
class SymbolLabel final : public QLabel {
    Q_OBJECT
public:
    explicit SymbolLabel(const QString& caption, QWidget* parent = nullptr);

    QString caption() const { return caption_; }
    void setCaption(const QString& caption);

    // The text shown for a stored caption.
    static QString shownText(const QString& caption);

private:
    QString caption_;
};

// The main window's status bar: five panels of fixed width, the last taking
// the rest of the bar.
class StatusPanels final : public QStatusBar {
    Q_OBJECT
public:
    static constexpr int kPanelCount = 5;

    explicit StatusPanels(QWidget* parent = nullptr);

    QString panelText(int panel) const;
    void setPanelText(int panel, const QString& text);
    QLabel* panel(int panel) const { return panels_.at(std::size_t(panel)); }

    // What a command did, at the right for kNoticeMs, beside the panels.
    static constexpr int kNoticeMs = 6000;
    void showNotice(const QString& text);
    QString notice() const;

private:
    std::array<QLabel*, kPanelCount> panels_{};
    QLabel* notice_ = nullptr;
    QTimer* noticeTimer_ = nullptr;
};
