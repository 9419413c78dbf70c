#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The settings dialog of the thickness filter. It keeps the filter in the
// section "system" of System/setting.ini and reads the file afresh at every
// showing; controls whose key is not set keep what they held before.
class Tsetting : public QDialog {
    Q_OBJECT
public:
    explicit Tsetting(QWidget* parent = nullptr);

    // The handlers, named after their control and event.
    void FormCreate();
    void FormShow();
    void tolClick();
    void OkClick();
    void CancelClick();
    void Button1Click();

    QCheckBox* tol;
    QCheckBox* sloy;
    QPushButton* Ok;
    QPushButton* Cancel;
    QLineEdit* min;
    QLineEdit* max;
    QPushButton* Button1;
    QCheckBox* axes;    // measure parts along their own axes
    QCheckBox* blocks;  // list the parts inside block references
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    // Parts drawn as flat outlines: the search, its layers, the board's
    // thickness and the thickness of named layers.
    QCheckBox* flat;
    QLineEdit* flatLayers;
    QLineEdit* flatLeftOut;
    QLineEdit* flatThickness;
    QLineEdit* layerThickness;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void placeOverParent();
    void showThicknessError();
    void showFlatError(const QString& text);
    // Writes the flat outlines' settings; false after telling the user which
    // value is wrong.
    [[nodiscard]] bool saveFlat();
};
