#pragma once

#include <QLabel>

// A label that reports a click: the left button pressed and released over it.
class ClickLabel final : public QLabel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ClickLabel)
public:
    explicit ClickLabel(const QString& text, QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pressed_ = false;
};
