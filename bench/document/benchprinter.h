#pragma once
// What the document benchmarks share: the application object that fonts need, and an A4 PDF printer at
// 600 dpi that writes into memory, with the page set-up the reports are laid out for.

#include "document/printtarget.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPdfWriter>

inline void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "telvo_document_bench";
    static char *argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(argc, argv);
}

class TBenchPrinter
{
public:
    explicit TBenchPrinter(QPageLayout::Orientation orientation)
        : FOrientation(orientation), FWriter((FOutput.open(QIODevice::WriteOnly), &FOutput)), FTarget(FWriter)
    {
        FWriter.setResolution(600);
        FWriter.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), orientation, QMarginsF()));
    }
    TPrintTarget &Target() { return FTarget; }
    // 20 mm left and right, 15 mm top and bottom.
    QPageLayout SetUp() const
    {
        return QPageLayout(QPageSize(QPageSize::A4), FOrientation, QMarginsF(20, 15, 20, 15),
                           QPageLayout::Millimeter);
    }

private:
    QPageLayout::Orientation FOrientation;
    QBuffer FOutput;
    QPdfWriter FWriter;
    TPrintTarget FTarget;
};
