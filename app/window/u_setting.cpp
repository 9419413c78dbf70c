#include "u_setting.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include "Application.h"
#include "FlatSettings.h"
#include "Help.h"
#include "LangText.h"
#include "Profile.h"
#include "SettingValues.h"
#include "ThicknessSettings.h"

namespace {

constexpr int kHelpContext = 5;
constexpr int kErrorHelpContext = 100;
// The form, with the band of the flat outlines' settings below its buttons.
constexpr QSize kOuterSize(278, 354);

template <typename W>
W* place(W* widget, const char* name, int left, int top, int width, int height) {
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(left, top, width, height);
    return widget;
}

QLabel* label(QWidget* parent, const char* name, const QString& text, int left, int top) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->move(left, top);
    l->adjustSize();
    return l;
}

// Tightens a caption's letter spacing a little when the face in use is wider
// than the one the form was laid out for, so that it ends before `right`.
void keepLeftOf(QLabel* label, int right) {
    for (int spacing = 99; label->geometry().right() >= right && spacing >= 85; --spacing) {
        QFont font = label->font();
        font.setLetterSpacing(QFont::PercentageSpacing, spacing);
        label->setFont(font);
        label->adjustSize();
    }
}

QPushButton* button(QWidget* parent, const char* name, const QString& text, int left) {
    auto* b = place(new QPushButton(text, parent), name, left, 168, 75, 25);
    // Enter presses no button of this dialog.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

// F1 on a window, or on any of its controls that leaves the key to it, asks
// for the window's help context.
class HelpKey : public QObject {
public:
    HelpKey(int context, QObject* parent) : QObject(parent), mContext(context) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
            help::showContext(mContext);
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    int mContext;
};

// The form's captions were laid out for a narrow 8-point sans-serif face; where
// that face is missing, a condensed one keeps them clear of the edits.
QFont formFont() {
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("Liberation Sans Narrow"),
                      QStringLiteral("DejaVu Sans Condensed")});
    font.setPointSize(8);
    return font;
}

}  // namespace

Tsetting::Tsetting(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("setting"));
    setWindowTitle(QStringLiteral("Settings"));
    setFont(formFont());
    resize(kOuterSize);

    // Created in tab order.
    tol = place(new QCheckBox(QStringLiteral("Use thickness of detail"), this), "tol", 9, 29, 232,
                23);
    sloy = place(new QCheckBox(QStringLiteral("Не импортировать выключенные слои"), this), "sloy",
                 9, 13, 232, 23);
    sloy->setVisible(false);
    Ok = button(this, "Ok", QStringLiteral("Apply"), 8);
    Cancel = button(this, "Cancel", QStringLiteral("Cancel"), 96);
    min = place(new QLineEdit(this), "min", 160, 80, 57, 21);
    max = place(new QLineEdit(this), "max", 160, 104, 57, 21);
    Button1 = button(this, "Button1", QStringLiteral("Help"), 184);
    // In the free band between the edits and the buttons.
    axes = place(new QCheckBox(QStringLiteral("Measure parts along their own axes"), this), "axes",
                 9, 136, 260, 23);
    setTabOrder(tol, sloy);
    setTabOrder(sloy, Ok);
    setTabOrder(Ok, Cancel);
    setTabOrder(Cancel, min);
    setTabOrder(min, max);
    setTabOrder(max, Button1);
    // In the free band between tol and the thickness edits.
    blocks = place(new QCheckBox(QStringLiteral("Count parts inside blocks"), this), "blocks", 9,
                   54, 260, 23);
    setTabOrder(Button1, axes);
    setTabOrder(axes, blocks);

    Label1 = label(this, "Label1", QStringLiteral("Set minimum thickness of detail"), 8, 79);
    Label2 = label(this, "Label2", QStringLiteral("mm"), 224, 79);
    Label3 = label(this, "Label3", QStringLiteral("Set maximal thickness of detail"), 8, 111);
    Label4 = label(this, "Label4", QStringLiteral("mm"), 224, 111);
    keepLeftOf(Label1, min->x() - 2);
    keepLeftOf(Label3, max->x() - 2);

    flat = place(new QCheckBox(QStringLiteral("Find parts drawn as flat outlines"), this), "flat",
                 9, 204, 260, 23);
    label(this, "flatLayersLabel", QStringLiteral("Layers"), 8, 234);
    flatLayers = place(new QLineEdit(this), "flatLayers", 96, 232, 172, 21);
    flatLayers->setPlaceholderText(QStringLiteral("all but notes, text, dim..."));
    flatLayers->setToolTip(QStringLiteral("The layers that hold outlines, separated by ';'"));
    label(this, "flatLeftOutLabel", QStringLiteral("Left out"), 8, 258);
    flatLeftOut = place(new QLineEdit(this), "flatLeftOut", 96, 256, 172, 21);
    flatLeftOut->setToolTip(
        QStringLiteral("With no layers named: layers whose names hold one of these words, "
                       "separated by ';', hold notes rather than parts"));
    label(this, "flatThicknessLabel", QStringLiteral("Board thickness"), 8, 282);
    flatThickness = place(new QLineEdit(this), "flatThickness", 96, 280, 57, 21);
    label(this, "flatThicknessUnit", QStringLiteral("mm"), 160, 282);
    label(this, "layerThicknessLabel", QStringLiteral("Layer mm"), 8, 306);
    layerThickness = place(new QLineEdit(this), "layerThickness", 96, 304, 172, 21);
    layerThickness->setPlaceholderText(QStringLiteral("PLY=12; MDF=16"));
    layerThickness->setToolTip(
        QStringLiteral("The thickness of layers whose names give none, as LAYER=mm; LAYER=mm"));
    setTabOrder(blocks, flat);
    setTabOrder(flat, flatLayers);
    setTabOrder(flatLayers, flatLeftOut);
    setTabOrder(flatLeftOut, flatThickness);
    setTabOrder(flatThickness, layerThickness);
    const FlatSettings defaults;
    flatLeftOut->setText(defaults.leftOutText());
    flatThickness->setText(decimalText(defaults.thickness));

    // Each handler reports what it throws in the standard error box.
    connect(tol, &QCheckBox::toggled, this, [this] { runReportingErrors([this] { tolClick(); }); });
    connect(Ok, &QPushButton::clicked, this, [this] { runReportingErrors([this] { OkClick(); }); });
    connect(Cancel, &QPushButton::clicked, this,
            [this] { runReportingErrors([this] { CancelClick(); }); });
    connect(Button1, &QPushButton::clicked, this,
            [this] { runReportingErrors([this] { Button1Click(); }); });
    installEventFilter(new HelpKey(kHelpContext, this));

    FormCreate();
}

void Tsetting::FormCreate() {
    help::setHelpFile(QStringLiteral("help.hlp"));
}

void Tsetting::FormShow() {
    const QString path = settingsPath();
    if (!QFileInfo::exists(path)) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            throw profile::ProfileError(path);
        }
    }

    const ThicknessSettings settings = ThicknessSettings::load(path);
    if (settings.tol) {
        const bool use = textToInteger(*settings.tol) == 1;
        min->setEnabled(use);
        max->setEnabled(use);
        tol->setChecked(use);
    }
    if (settings.sloy) {
        sloy->setChecked(textToInteger(*settings.sloy) == 1);
    }
    if (settings.min) {
        min->setText(*settings.min);
    }
    if (settings.max) {
        max->setText(*settings.max);
    }
    if (settings.axes) {
        axes->setChecked(textToInteger(*settings.axes) == 1);
    }
    if (settings.blocks) {
        blocks->setChecked(textToInteger(*settings.blocks) == 1);
    }
    const FlatSettings flatSettings = FlatSettings::load(path);
    flat->setChecked(flatSettings.enabled);
    flatLayers->setText(flatSettings.layersText());
    flatLeftOut->setText(flatSettings.leftOutText());
    flatThickness->setText(decimalText(flatSettings.thickness));
    layerThickness->setText(flatSettings.layerThicknessText());
}

void Tsetting::tolClick() {
    min->setEnabled(tol->isChecked());
    max->setEnabled(tol->isChecked());
}

void Tsetting::OkClick() {
    // Both texts must be numbers, whether the filter is used or not; their
    // order and sign are the user's business.
    if (!decimalNumber(min->text()) || !decimalNumber(max->text())) {
        showThicknessError();
        return;
    }
    const auto flag = [](const QCheckBox* box) {
        return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    };
    ThicknessSettings settings;
    settings.tol = flag(tol);
    settings.sloy = flag(sloy);
    settings.min = min->text();
    settings.max = max->text();
    settings.axes = flag(axes);
    // The key is written once it is wanted; a file without it means 0.
    if (blocks->isChecked() || ThicknessSettings::load(settingsPath()).blocks) {
        settings.blocks = flag(blocks);
    }
    if (!saveFlat()) {
        return;
    }
    settings.save(settingsPath());
    accept();
}

bool Tsetting::saveFlat() {
    FlatSettings settings;
    settings.enabled = flat->isChecked();
    settings.layers = layerList(flatLayers->text());
    settings.leftOut = layerList(flatLeftOut->text());
    const std::optional<double> thickness = decimalNumber(flatThickness->text().trimmed());
    if (!thickness || *thickness <= 0) {
        showFlatError(QStringLiteral("The board thickness '%1' is not a number above 0.")
                          .arg(flatThickness->text()));
        return false;
    }
    settings.thickness = *thickness;
    const auto table = layerThicknessTable(layerThickness->text());
    if (!table) {
        showFlatError(QStringLiteral("'%1' is not a list of LAYER=mm separated by ';'.")
                          .arg(layerThickness->text()));
        return false;
    }
    settings.layerThickness = *table;
    const QString path = settingsPath();
    // A file that never held the search keeps none of its keys while it is off.
    if (settings.enabled || FlatSettings::stored(path)) {
        settings.save(path);
    }
    return true;
}

void Tsetting::showFlatError(const QString& text) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), text, QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("FlatSettingsErrorBox"));
    box.exec();
}

void Tsetting::CancelClick() {
    reject();
}

void Tsetting::Button1Click() {
    help::showTopic(QStringLiteral("Part5"));
}

void Tsetting::showThicknessError() {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"),
                    QStringLiteral("Errcode #1  ") + LangText(QStringLiteral("K1")),
                    QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("SettingsErrorBox"));
    box.installEventFilter(new HelpKey(kErrorHelpContext, &box));
    box.exec();
}

void Tsetting::showEvent(QShowEvent* event) {
    placeOverParent();
    // The show event comes before the window appears: an error while reading
    // the file is reported first, and the dialog still opens.
    runReportingErrors([this] { FormShow(); });
    QDialog::showEvent(event);
}

void Tsetting::keyPressEvent(QKeyEvent* event) {
    // Without a cancel button, Escape does not close the dialog.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void Tsetting::placeOverParent() {
    // The size is that of the whole window, frame included.
    QMargins frame;
    if (QWindow* handle = windowHandle()) {
        frame = handle->frameMargins();
    }
    resize(kOuterSize.width() - frame.left() - frame.right(),
           kOuterSize.height() - frame.top() - frame.bottom());
    QRect over;
    if (parentWidget() != nullptr) {
        over = parentWidget()->window()->frameGeometry();
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        over = screen->availableGeometry();
    }
    if (over.isValid()) {
        const QPoint topLeft =
            over.center() - QPoint(kOuterSize.width() / 2, kOuterSize.height() / 2);
        move(topLeft);
    }
}
