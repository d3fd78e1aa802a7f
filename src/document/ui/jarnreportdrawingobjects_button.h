#pragma once
// The push buttons on a report's screen pages ("Edit" and "Delete" beside a comment, "Check All" beside
// the outliers): a QPushButton behind the engine's control interface, and the builder of its cell.

#include "document/jarnreportengine_cells.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QFont;
class QPushButton;

// Told the tag text of the button that was pressed.
using TJarnReportButtonClick = std::function<void(const QString &TagText)>;

// Owns its button until a page places it on a window; the window then frees it, and the control lets go.
class TJarnReportPushButton : public IJarnReportControl
{
public:
    TJarnReportPushButton(const QString &caption, const QString &tagText, TJarnReportButtonClick onClick);
    ~TJarnReportPushButton() override;

    QSize size() const override;
    void place(QObject *parent, int x, int y) override;
    void setVisible(bool visible) override;
    void setEnabled(bool enabled) override;

    // None once the window that held it is gone.
    QPushButton *Button() const { return FButton; }
    const QString &TagText() const { return FTagText; }

private:
    QPointer<QPushButton> FButton;
    QString FTagText;
};

// A screen-only cell holding a new push button with the caption, as wide as the caption followed by "MM"
// in the canvas's font and as high as a button is by default. The handler is told TagText, so that one
// handler can serve the buttons of many rows.
std::unique_ptr<TJarnReportWinControlScreenCell> CreateButtonCell(const QString &Caption, const QFont &Canvas,
                                                                  const QString &TagText,
                                                                  TJarnReportButtonClick OnClick);
