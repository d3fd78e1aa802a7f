#pragma once
// Which figure an accumulator hands out when asked by value.

enum TAggregateType
{
    atMin,
    atMean,
    atMax,
    atMode,
    atCount,
    atTotal,
    atSD,
    atU95CISDN,
    atL95CISDN,
    atU95CISEMN,
    atL95CISEMN
};
