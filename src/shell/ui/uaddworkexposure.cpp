/*
 * Lets the user edit a name and a colour in a modal dialog. The caller fills it with setData, runs
 * ShowModal and reads the values back. The text lives in the line edit and the colour in FColour,
 * with the frame only showing it. Both change at once as the user edits, so the getters return
 * edited values after Cancel too, and only the result of ShowModal tells whether they were
 * accepted.
 */
#include "shell/ui/uaddworkexposure.h"

#include "foundation/gui/jarnsysutils_drawing.h"

#include <QColorDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TfNewWorkExposure::TfNewWorkExposure(QWidget *parent)
    : TJarnForm(parent), edtWorkExposure(new QLineEdit), sColour(new QFrame),
      btnColour(new QPushButton(QStringLiteral("..."))), btnOK(new QPushButton(QStringLiteral("OK"))),
      btnCancel(new QPushButton(QStringLiteral("Cancel")))
{
    setWindowTitle(QStringLiteral("Work Exposure"));
    edtWorkExposure->setObjectName(QStringLiteral("edtWorkExposure"));
    sColour->setObjectName(QStringLiteral("sColour"));
    sColour->setFixedSize(60, 22);
    sColour->setFrameShape(QFrame::Box);
    // Without this the frame would not paint the Window colour that ShowColour sets.
    sColour->setAutoFillBackground(true);
    btnColour->setObjectName(QStringLiteral("btnColour"));
    btnColour->setFixedWidth(30);
    // Keeps Enter on OK even while this button has the focus.
    btnColour->setAutoDefault(false);
    connect(btnColour, &QPushButton::clicked, this, &TfNewWorkExposure::ChooseColour);

    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    grid->addWidget(new QLabel(QStringLiteral("Description of Work Exposure")), 0, 0, 1, 3);
    grid->addWidget(edtWorkExposure, 1, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Colour used for Work Exposure")), 2, 0, 1, 3);
    grid->addWidget(sColour, 3, 0);
    grid->addWidget(btnColour, 3, 1);
    // Spare room goes to the third column and the fifth row, which keeps the swatch and its button
    // side by side at the left.
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(4, 1);
    auto *pages = new QTabWidget;
    pages->addTab(page, QStringLiteral("Work Exposure"));

    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pages, 1);
    layout->addLayout(buttons);
    resize(320, 200);
}

void TfNewWorkExposure::setData(const QString &name, TColor colour)
{
    edtWorkExposure->setText(name);
    FColour = colour;
    ShowColour();
}

QString TfNewWorkExposure::GetExposureName() const
{
    return edtWorkExposure->text();
}

int TfNewWorkExposure::ShowModal()
{
    edtWorkExposure->setFocus();
    return exec();
}

void TfNewWorkExposure::ChooseColour()
{
    const QColor chosen = QColorDialog::getColor(TColorToQColor(FColour), this);
    // Cancelling the colour dialog returns an invalid colour, and the old one stays.
    if (!chosen.isValid())
        return;
    FColour = QColorToTColor(chosen);
    ShowColour();
}

void TfNewWorkExposure::ShowColour()
{
    QPalette palette = sColour->palette();
    palette.setColor(QPalette::Window, TColorToQColor(FColour));
    sColour->setPalette(palette);
}
