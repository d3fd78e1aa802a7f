/*
 * Puts a QPushButton behind the report's control interface and builds the cell that holds it. The
 * button starts without a parent; place hands it to a window, which deletes it with its other
 * children. The QPointer then turns null, so the methods check it before use.
 */
#include "document/ui/jarnreportdrawingobjects_button.h"

#include <QFont>
#include <QFontMetrics>
#include <QPushButton>

TJarnReportPushButton::TJarnReportPushButton(const QString &caption, const QString &tagText,
                                             TJarnReportButtonClick onClick)
    : FButton(new QPushButton(caption)), FTagText(tagText)
{
    // The lambda keeps its own copies of the tag and the handler and does not refer to this
    // object.
    QObject::connect(FButton, &QPushButton::clicked, FButton, [tag = tagText, onClick = std::move(onClick)] {
        if (onClick)
            onClick(tag);
    });
}

TJarnReportPushButton::~TJarnReportPushButton()
{
    // Does nothing if a window has already deleted the button.
    delete FButton;
}

QSize TJarnReportPushButton::size() const
{
    return FButton ? FButton->size() : QSize();
}

void TJarnReportPushButton::place(QObject *parent, int x, int y)
{
    auto *window = qobject_cast<QWidget *>(parent);
    if (!FButton || !window)
        return;
    FButton->setParent(window);
    FButton->move(x, y);
    // setParent hides a widget, so it must be shown again after the move.
    FButton->show();
}

void TJarnReportPushButton::setVisible(bool visible)
{
    // Shown before it is placed, it would be a window of its own.
    if (FButton && (FButton->parentWidget() || !visible))
        FButton->setVisible(visible);
}

void TJarnReportPushButton::setEnabled(bool enabled)
{
    if (FButton)
        FButton->setEnabled(enabled);
}

std::unique_ptr<TJarnReportWinControlScreenCell> CreateButtonCell(const QString &Caption, const QFont &Canvas,
                                                                  const QString &TagText,
                                                                  TJarnReportButtonClick OnClick)
{
    auto button = std::make_unique<TJarnReportPushButton>(Caption, TagText, std::move(OnClick));
    button->Button()->resize(QFontMetrics(Canvas).horizontalAdvance(Caption + QStringLiteral("MM")),
                             button->Button()->sizeHint().height());
    return std::make_unique<TJarnReportWinControlScreenCell>(std::move(button));
}
