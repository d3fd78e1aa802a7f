#pragma once
// The foot of the main window: the hint line, and the two wait bars that operations borrow, each with a
// random-progress companion for operations of unknown length. It answers for the main window what the
// core asks of it (IMainForm); the shell registers it at start-up.

#include "foundation/mainformservices.h"
#include "foundation/ui/hintline.h"

#include <QPointer>
#include <QWidget>

class TJarnProgressBar;
class TJarnRandomProgressBar;

class TMainFormFoot : public QWidget, public IMainForm
{
    Q_OBJECT

public:
    explicit TMainFormFoot(QWidget *parent = nullptr);

    void SetHint(const QString &text) override;
    // The primary bar when neither it nor its companion shows; else the secondary bar when it does not
    // show; else nullptr.
    IWaitBar *getSingleWaitBar() override;
    // Enables or disables the whole window the foot stands in; a disabled window shows the busy cursor.
    // Enabled again, the control that had the focus before has it again.
    void SetEnabled(bool enabled) override;

    THintLine *pHint;
    TJarnProgressBar *pbPrimary;
    TJarnRandomProgressBar *pbPrimaryRandom;
    TJarnProgressBar *pbSecondary;
    TJarnRandomProgressBar *pbSecondaryRandom;

private:
    bool FBusy = false;
    QPointer<QWidget> FFocusBeforeBusy;
};
