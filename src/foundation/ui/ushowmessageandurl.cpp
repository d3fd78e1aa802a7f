/*
 * Shows a message with a link and buttons, placed by arithmetic rather than by a layout.
 * ExecMessageAndUrlDialog borrows the form from the cache, setup fills in the texts and chooses
 * the buttons, and SizeToMessage then measures the texts and places the widgets before exec shows
 * the form. The link opens FUrl, not the text it displays.
 */
#include "foundation/ui/ushowmessageandurl.h"

#include "foundation/connectionchecker.h"
#include "foundation/helppages.h"
#include "foundation/strings_text.h"
#include "foundation/ui/jarnpanel.h"
#include "foundation/ui/jarnsysutils_messageboxes.h"
#include "foundation/ui/linklabel.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace {

const int DesignLeft = 16;
const int MeasureWidth = 300;
const int Gap = 15;

// The height of 0 is no limit: the result grows down to hold all the lines wrapped at this width.
QRect Measured(const QFontMetrics &metrics, const QString &text, int width)
{
    return metrics.boundingRect(QRect(0, 0, width, 0), Qt::TextWordWrap, text);
}

} // namespace

Tfshowmessageandurl::Tfshowmessageandurl(QWidget *parent)
    : TJarnForm(parent), lblurl(new TLinkLabel(QString(), this)), OK(new QPushButton(tr("OK"), this)),
      sbmessage(new QScrollArea(this)), pmessage(new TJarnPanel), lmessage(new QLabel(pmessage)),
      bCancel(new QPushButton(tr("Cancel"), this)),
      bconnectionchecker(new QPushButton(tr("Open Connection Checker"), this))
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    lblurl->setWordWrap(true);
    lblurl->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    connect(lblurl, &TLinkLabel::clicked, this, &Tfshowmessageandurl::lblurlClick);
    OK->setDefault(true);
    connect(OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
    bCancel->setAutoDefault(false);
    bconnectionchecker->setAutoDefault(false);
    connect(bconnectionchecker, &QPushButton::clicked, this, [] { ShowConnectionChecker(); });
    for (QPushButton *button : {OK, bCancel})
        button->resize(75, 25);
    bconnectionchecker->resize(
        std::max(150, bconnectionchecker->fontMetrics().horizontalAdvance(bconnectionchecker->text()) + 20),
        25);

    sbmessage->setFrameShape(QFrame::NoFrame);
    sbmessage->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The panel keeps the fixed size SizeToMessage gives it instead of following the view, so it
    // can be taller and scroll.
    sbmessage->setWidgetResizable(false);
    sbmessage->setGeometry(DesignLeft, 16, 305, 113);
    sbmessage->setWidget(pmessage);
    lmessage->setTextFormat(Qt::PlainText);
    lmessage->setWordWrap(true);
    lmessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lmessage->setTextInteractionFlags(Qt::TextSelectableByMouse);
    setFixedSize(351, 221);
}

void Tfshowmessageandurl::FormCreate()
{
    // A reused form may still hold a ratio set by its last user; a caller may set another between
    // CreateForm and setup.
    MessageWidth2HeightDesiredRatio = 4.0f;
}

void Tfshowmessageandurl::setup(const QString &formTitle, const QString &message, bool showCancel,
                                const QString &url)
{
    setWindowTitle(formTitle);
    FUrl = url;
    const int topic = HelpTopicOfAddress(url);
    QString displayedLink = topic >= 0 ? QStringLiteral("Help topic %1").arg(topic) : url;
    const qsizetype underscore = displayedLink.indexOf(QLatin1Char('_'));
    if (underscore >= 0)
        displayedLink[underscore] = QLatin1Char(' ');
    const QString text = DisplayedLineBreaks(message);
    lblurl->setText(displayedLink);
    lmessage->setText(text);
    bCancel->setVisible(showCancel);
    bconnectionchecker->setVisible(message.startsWith(CannotCommunicateWithServerMessage));
    // Comes after the caption, the texts and the Cancel button's visibility are set, because the
    // sizes and positions depend on them.
    SizeToMessage(text, displayedLink);
    OK->setFocus();
}

void Tfshowmessageandurl::SizeToMessage(const QString &message, const QString &linkText)
{
    const QScreen *onScreen = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect screenRect = onScreen->geometry();
    const int maxWidth = qRound(0.8 * screenRect.width());
    const int maxHeight = qRound(0.8 * screenRect.height());
    const int left = DesignLeft;
    const int margin = left;
    const QFontMetrics metrics(lmessage->font());

    // A box of the message's area, about MessageWidth2HeightDesiredRatio times as wide as high.
    int boxHeight = Measured(metrics, message, MeasureWidth).height() + 2;
    // Width times height is kept while the shape changes: 120 high at 300 wide is 36000, times 4
    // is 144000, whose root is about 379; that area at 379 wide is about 95 high, a quarter.
    int wanted =
        int(std::lround(std::sqrt(double(boxHeight) * MeasureWidth * MessageWidth2HeightDesiredRatio)));
    // On a screen 1000 wide maxWidth is 800, which leaves 768 for the box after two margins of 16.
    if (left + wanted + margin > maxWidth)
        wanted = maxWidth - left - margin;
    // The dialog is at least as wide as its title bar needs for the whole caption.
    const int titleBox = std::min(maxWidth, WindowWidthForTitle(windowTitle())) - left - margin;
    wanted = std::max(wanted, titleBox);
    int boxWidth = MeasureWidth;
    if (wanted > MeasureWidth) {
        wanted = std::min(wanted, screenRect.width() - left - margin);
        const QRect measured = Measured(metrics, message, wanted);
        // Text whose lines stay within 300 even at the greater width, such as a few short lines,
        // keeps the 300 box unless the caption needs more.
        boxWidth =
            std::max(measured.width() <= MeasureWidth ? MeasureWidth : wanted, std::min(titleBox, wanted));
        boxHeight = measured.height() + 2;
    }
    // The label's text starts at the top, so this adds one button's height of blank space under
    // it.
    boxHeight += OK->height();
    int panelWidth = boxWidth;
    int panelHeight = boxHeight;

    // Taller than the screen allows: the box is cut down and scrolls, widened by its scroll bar but
    // never beyond the widest the dialog may be.
    const int linkHeight = Measured(lblurl->fontMetrics(), linkText, boxWidth).height() + 2;
    const int below = Gap + linkHeight + Gap + OK->height() + Gap;
    const bool scrolls = sbmessage->y() + boxHeight + below > maxHeight;
    if (scrolls) {
        const int scrollBarWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, sbmessage);
        // At least three lines of the message stay visible, even if the dialog then exceeds
        // maxHeight.
        boxHeight = std::max(metrics.height() * 3, maxHeight - sbmessage->y() - below);
        boxWidth += scrollBarWidth;
        // If there is no room for the scroll bar beside the text, the text gives up that width,
        // wraps again and has to be measured anew.
        if (left + boxWidth + margin > maxWidth) {
            boxWidth = maxWidth - left - margin;
            panelWidth = boxWidth - scrollBarWidth;
            panelHeight = Measured(metrics, message, panelWidth).height() + 2 + OK->height();
        }
    }
    sbmessage->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    sbmessage->setGeometry(left, sbmessage->y(), boxWidth, boxHeight);
    pmessage->setFixedSize(panelWidth, panelHeight);
    lmessage->setGeometry(0, 0, panelWidth, panelHeight);

    lblurl->setGeometry(left, sbmessage->geometry().bottom() + 1 + Gap, panelWidth, linkHeight);
    const int buttonTop = lblurl->geometry().bottom() + 1 + Gap;
    const int clientWidth = left + boxWidth + margin;
    const int clientHeight = buttonTop + OK->height() + Gap;
    bCancel->move(clientWidth - margin - bCancel->width(), buttonTop);
    // isHidden tells whether Cancel was switched off; isVisible would be false for it in any case
    // before the dialog is shown. With a 300 box the form is 332 wide: Cancel sits at 241 and OK
    // at 158, or at 241 when alone.
    OK->move((bCancel->isHidden() ? clientWidth - margin : bCancel->x() - 8) - OK->width(), buttonTop);
    bconnectionchecker->move(left, buttonTop);
    setFixedSize(clientWidth, clientHeight);
    move(screenRect.center() - QPoint(clientWidth / 2, clientHeight / 2));
}

void Tfshowmessageandurl::lblurlClick()
{
    OpenHelpAddress(FUrl, windowTitle());
}

bool ExecMessageAndUrlDialog(const QString &caption, const QString &message, const QString &url,
                             bool showCancel)
{
    const TCachedForm<Tfshowmessageandurl> dialog = TJarnForm::CreateForm<Tfshowmessageandurl>();
    dialog->setup(caption, message, showCancel, url);
    return dialog->exec() == QDialog::Accepted;
}
