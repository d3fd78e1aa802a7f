#include "graphs_reports/ui/reportpagepanel.h"

#include "document/jarnreportengine_pages.h"
#include "document/reportpainting.h"
#include "foundation/ui/jarnsysutils_messageboxes.h"
#include "graphs_reports/ui/copypicture.h"

#include <QPaintEvent>
#include <QPainter>

TReportPagePanel::TReportPagePanel(TPageSource page, QWidget *parent)
    : QWidget(parent), FPage(std::move(page))
{
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
}

void TReportPagePanel::FitToPage(QScrollArea &scrollBox)
{
    if (const TJarnReportScreenPage *page = FPage()) {
        resize(page->getMetafileWidth() + 2 * PageInset, page->getMetafileHeight() + 2 * PageInset);
        if (QWidget *content = scrollBox.widget())
            content->resize(width() + 2 * PageInset, height() + 2 * PageInset);
    }
    update();
}

void TReportPagePanel::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // A widget's painter reports no clipping of its own: without this clip the replay would take the
    // whole page, however long, as exposed.
    painter.setClipRect(event->rect());
    painter.fillRect(event->rect(), palette().window());
    if (const TJarnReportScreenPage *page = FPage()) {
        const QSize size(page->getMetafileWidth(), page->getMetafileHeight());
        try {
            // A graph may draw its part now, the first time it is shown.
            ReplayPage(painter, page->Content(), QRectF(QPointF(PageInset, PageInset), QSizeF(size)));
        } catch (const std::exception &) {
            // Nothing leaves a paint event; what could not be drawn stays blank.
        }
    }
    painter.setPen(Qt::black);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

QScrollArea *NewReportScrollBox(TReportPagePanel *panel, QWidget *parent)
{
    auto *scrollBox = new QScrollArea(parent);
    scrollBox->setFrameShape(QFrame::NoFrame);
    scrollBox->setWidgetResizable(false);
    auto *content = new QWidget;
    panel->setParent(content);
    panel->move(TReportPagePanel::PageInset, TReportPagePanel::PageInset);
    scrollBox->setWidget(content);
    return scrollBox;
}

bool CopyPageToClipboard(TJarnReportScreenPage *page)
{
    if (!page)
        return false;
    const QSize size(page->getMetafileWidth(), page->getMetafileHeight());
    ShowMessage(CopyPictureToClipboard(
        [page, size](QPainter &painter) {
            ReplayPage(painter, page->Content(), QRectF(QPointF(0, 0), QSizeF(size)));
        },
        size));
    return true;
}
