#include "shell/ui/umde_blowsreport.h"

namespace {

TReadingBlowsReportFactory &Factory()
{
    // Holds only a function, which frees nothing of the program's when the process ends.
    static TReadingBlowsReportFactory factory;
    return factory;
}

} // namespace

void RegisterReadingBlowsReport(TReadingBlowsReportFactory factory)
{
    Factory() = std::move(factory);
}

std::unique_ptr<IReadingBlowsReport> CreateReadingBlowsReport(int graphWidth, int graphHeight)
{
    return Factory() ? Factory()(graphWidth, graphHeight) : nullptr;
}
