#include "foundation/ui/mainformfoot.h"

#include "foundation/ui/hintline.h"
#include "foundation/ui/jarnprogressbar.h"

#include <QApplication>
#include <QVBoxLayout>

TMainFormFoot::TMainFormFoot(QWidget *parent)
    : QWidget(parent), pHint(new THintLine(this)), pbPrimary(new TJarnProgressBar(this)),
      pbPrimaryRandom(new TJarnRandomProgressBar(this)), pbSecondary(new TJarnProgressBar(this)),
      pbSecondaryRandom(new TJarnRandomProgressBar(this))
{
    pHint->setObjectName(QStringLiteral("pHint"));
    pbPrimary->setObjectName(QStringLiteral("pbPrimary"));
    pbPrimaryRandom->setObjectName(QStringLiteral("pbPrimaryRandom"));
    pbSecondary->setObjectName(QStringLiteral("pbSecondary"));
    pbSecondaryRandom->setObjectName(QStringLiteral("pbSecondaryRandom"));
    pHint->setFrameShape(QFrame::Panel);
    pHint->setFrameShadow(QFrame::Sunken);
    pHint->setContentsMargins(4, 1, 4, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(pbSecondary);
    layout->addWidget(pbSecondaryRandom);
    layout->addWidget(pbPrimary);
    layout->addWidget(pbPrimaryRandom);
    layout->addWidget(pHint);
}

void TMainFormFoot::SetHint(const QString &text)
{
    pHint->SetHint(text);
}

IWaitBar *TMainFormFoot::getSingleWaitBar()
{
    if (pbPrimary->isHidden() && pbPrimaryRandom->isHidden())
        return pbPrimary;
    if (pbSecondary->isHidden()) {
        pbSecondary->setEnabled(true);
        return pbSecondary;
    }
    return nullptr;
}

void TMainFormFoot::SetEnabled(bool enabled)
{
    QWidget *main = window();
    // Disabling takes the focus from the control that has it and enabling does not give it back: the
    // keys typed next would reach nothing, and the next window activated would hand the focus to the
    // first control of its first child window, bringing that window to the front.
    if (!enabled && !FBusy)
        FFocusBeforeBusy = main->focusWidget();
    main->setEnabled(enabled);
    if (!enabled && !FBusy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else if (enabled && FBusy)
        QApplication::restoreOverrideCursor();
    if (enabled && FBusy && FFocusBeforeBusy && FFocusBeforeBusy->isVisible() &&
        FFocusBeforeBusy->isEnabled())
        FFocusBeforeBusy->setFocus(Qt::OtherFocusReason);
    if (enabled)
        FFocusBeforeBusy.clear();
    FBusy = !enabled;
}
