/*
 * Gives dialogs a common life cycle, help and busy state. A lent form returns to the cache through
 * TFreeForm when its pointer goes. The help address switches actnHelp, and F1 and the Help button
 * both act through that action, so setHelpUrl is enough to turn them on or off.
 */
#include "foundation/ui/ujarnform.h"

#include "foundation/helppages.h"
#include "foundation/ui/jarnsysutils_messageboxes.h"
#include "foundation/ushowmessageandurl.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

void TFreeForm::operator()(TJarnForm *form) const
{
    form->FreeForm();
}

bool OpenHelpAddress(const QString &url, const QString &title)
{
    const int topic = HelpTopicOfAddress(url.trimmed());
    // A topic becomes its page on the help site and goes through this function again, so that
    // address meets the same checks as one passed in directly.
    if (topic >= 0) {
        const QString onSite = HelpSitePageAddress(topic);
        if (onSite.isEmpty()) {
            ShowMessageAndUrl(QStringLiteral("Help"), NoHelpSiteMessage(topic, title), QString(), false);
            return false;
        }
        return OpenHelpAddress(onSite, title);
    }
    const QUrl address(url.trimmed(), QUrl::TolerantMode);
    const QString scheme = address.scheme().toLower();
    // Anything else, such as a file address or one without a host, is refused without a message.
    if (!address.isValid() || address.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;
    if (QDesktopServices::openUrl(address))
        return true;
    // Without a browser the click would otherwise do nothing at all.
    ShowMessage(QStringLiteral("No web browser could be opened. Please open this address in your browser: ") +
                address.toString());
    return false;
}

TJarnForm::TJarnForm(QWidget *parent) : QDialog(parent), actnHelp(new QAction(tr("Help"), this))
{
    setWindowIcon(QApplication::windowIcon());
    actnHelp->setShortcut(QKeySequence(Qt::Key_F1));
    actnHelp->setShortcutContext(Qt::WindowShortcut);
    actnHelp->setVisible(false);
    connect(actnHelp, &QAction::triggered, this, [this] { HelpClick(); });
    addAction(actnHelp);
}

void TJarnForm::FreeForm()
{
    // Hiding comes first, so that a hideEvent override can still clear the form before the cache
    // may free it.
    hide();
    FormCache().FreeForm(this);
}

void TJarnForm::setHelpUrl(const QString &url)
{
    FHelpUrl = url;
    actnHelp->setVisible(!FHelpUrl.isEmpty());
}

void TJarnForm::HelpClick()
{
    if (!FHelpUrl.isEmpty())
        OpenHelpAddress(FHelpUrl, windowTitle());
}

void TJarnForm::BeginBusy()
{
    // Only the outermost call acts: a second BeginBusy takes the count from 1 to 2 and returns.
    if (FBusyCount++ > 0)
        return;
    setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void TJarnForm::EndBusy()
{
    // An EndBusy without its BeginBusy is ignored at 0; from 2 the count drops to 1 and the form
    // stays disabled.
    if (FBusyCount == 0 || --FBusyCount > 0)
        return;
    QApplication::restoreOverrideCursor();
    setEnabled(true);
}

QPushButton *TJarnForm::CreateHelpButton()
{
    auto *button = new QPushButton(actnHelp->text(), this);
    button->setAutoDefault(false);
    button->setVisible(actnHelp->isVisible());
    connect(button, &QPushButton::clicked, actnHelp, &QAction::trigger);
    // A push button does not follow the action's visibility by itself, so later setHelpUrl calls
    // reach it through this signal.
    connect(actnHelp, &QAction::changed, button,
            [this, button] { button->setVisible(actnHelp->isVisible()); });
    return button;
}

QHBoxLayout *TJarnForm::CreateButtonRow(std::initializer_list<QPushButton *> buttons)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton *button : buttons)
        row->addWidget(button);
    row->addWidget(CreateHelpButton());
    return row;
}

void TJarnForm::LayOutWithCloseButton(QWidget *content, const QString &caption)
{
    auto *close = new QPushButton(caption, this);
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(content);
    layout->addLayout(CreateButtonRow({close}));
}
