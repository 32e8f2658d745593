#pragma once

#include <QDialog>

class QPushButton;

// The About box: a fixed dialog created at start-up and shown modally.
class TAboutBox final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TAboutBox)
public:
    explicit TAboutBox(QWidget* parent);
    ~TAboutBox() override;

    QPushButton* OKButton = nullptr;
};
