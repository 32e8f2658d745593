#pragma once

#include <QWidget>

// A panel framed by two one-pixel bevels, an outer and an inner one, each
// raised, lowered or absent, filled with its background colour.
class BevelPanel final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BevelPanel)
public:
    enum class Bevel { None, Lowered, Raised };

    explicit BevelPanel(QWidget* parent = nullptr);

    Bevel bevelOuter() const { return outer_; }
    Bevel bevelInner() const { return inner_; }
    void setBevels(Bevel outer, Bevel inner);

    // Pixels taken by the bevels on each side.
    int bevelWidth() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Bevel outer_ = Bevel::Raised;
    Bevel inner_ = Bevel::None;
};
