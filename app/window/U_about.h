/*
 * Declares the modal About dialog, whose OK button accepts it.
 */
#pragma once

#include <QDialog>

class QPushButton;

// The About box.
class TAbout : public QDialog {
    Q_OBJECT
public:
    explicit TAbout(QWidget* parent = nullptr);

    QPushButton* OKButton = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OKButtonClick();
};
