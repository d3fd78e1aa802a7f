#pragma once
// A white, single-bordered panel that shows the first screen page of a report 20 pixels in from its
// top-left corner, and the scroll box that holds it. The graph windows show their one-page reports on it.

#include <QScrollArea>
#include <QWidget>

#include <functional>

class TJarnReportScreenPage;

class TReportPagePanel : public QWidget
{
    Q_OBJECT

public:
    // How far in the page stands from the panel's top-left corner.
    static constexpr int PageInset = 20;

    // The page to show, asked at each paint; nullptr paints the panel empty.
    using TPageSource = std::function<TJarnReportScreenPage *()>;
    TReportPagePanel(TPageSource page, QWidget *parent = nullptr);

    // The panel takes the page's size + 40 (nothing without a page) and the scroll box's widget the
    // panel's + 40.
    void FitToPage(QScrollArea &scrollBox);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TPageSource FPage;
};

// A borderless scroll box whose content holds the panel at (20, 20).
QScrollArea *NewReportScrollBox(TReportPagePanel *panel, QWidget *parent);

// The page as a picture on the clipboard; false without a page. A message tells the picture's size.
bool CopyPageToClipboard(TJarnReportScreenPage *page);
