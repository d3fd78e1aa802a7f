/*
 * Answers which interface mode the graphs draw for, by asking a replaceable source function at
 * each call, or the options while that function is empty.
 */
#include "graphs_reports/graphuimode.h"

#include "foundation/telvoconstants_options.h"

namespace {

std::function<TTelvoUIMode()> &Source()
{
    static std::function<TTelvoUIMode()> source;
    return source;
}

} // namespace

TTelvoUIMode GraphUIMode()
{
    const std::function<TTelvoUIMode()> &source = Source();
    return source ? source() : TelvoOptions().UIMode();
}

bool GraphCheckUIMode(TTelvoUIMode mode)
{
    return GraphUIMode() >= mode;
}

void setGraphUIModeSource(std::function<TTelvoUIMode()> source)
{
    Source() = std::move(source);
}
