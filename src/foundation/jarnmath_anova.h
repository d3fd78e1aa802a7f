#pragma once
// One-way analysis of variance over groups of Extended values: Initialise with the number of
// groups, Update each group's values, Finalise, then read the results.

#include "foundation/jarnmath.h"

#include <cstdint>
#include <memory>

TELVO_DECLARE_EXCEPTION(EJarnDiv0, Exception)

class TOneWayAnovaBase
{
public:
    TOneWayAnovaBase();
    long double ftotalss = 0;
    long double famongss = 0;
    long double fwithinss = 0;
    int32_t famongdf = 0;
    int32_t fwithindf = 0;
    long double famongms = 0;
    long double fwithinms = 0;
    long double famongf = 0;
    long double famongprob = 0;
    std::unique_ptr<TExtendedMaxMinMeanTotalSDListContainer> fgroups;
    int32_t ftotalobservations = 0;
};

class TOneWayAnovaReadOnly
{
public:
    explicit TOneWayAnovaReadOnly(TOneWayAnovaBase *base) : FBase(base) {}
    virtual ~TOneWayAnovaReadOnly() = default;

    long double totalss() const { return FBase->ftotalss; }
    long double amongss() const { return FBase->famongss; }
    long double withinss() const { return FBase->fwithinss; }
    long double amongms() const { return FBase->famongms; }
    long double withinms() const { return FBase->fwithinms; }
    long double amongf() const { return FBase->famongf; }
    // The probability of an F ratio at least as large when the group means do not differ.
    long double amongprob() const { return FBase->famongprob; }
    int32_t amongdf() const { return FBase->famongdf; }
    int32_t withindf() const { return FBase->fwithindf; }
    int32_t totalobservations() const { return FBase->ftotalobservations; }
    TExtendedMaxMinMeanTotalSDListReadOnly *groups() const { return FBase->fgroups->Locked(); }

protected:
    TOneWayAnovaBase *FBase;
};

class TOneWayAnova : public TOneWayAnovaReadOnly
{
public:
    using TOneWayAnovaReadOnly::TOneWayAnovaReadOnly;
    // Clears every result and makes numberOfGroups new, empty groups.
    void Initialise(int32_t numberOfGroups);
    // A group outside the list raises ERangeError.
    void Update(int32_t group, long double val);
    // Fewer than two groups, or one value in every group, leave the analysis empty. A group
    // without values empties the analysis and raises EJarnDiv0. Every Finalise must follow its
    // own Initialise, as the sums are added onto what Initialise left.
    void Finalise();
    void Copy(const TOneWayAnovaReadOnly &source);
    TExtendedMaxMinMeanTotalSDList *groups() const { return FBase->fgroups->Editable(); }

private:
    void SetAmongProbability();
};

class TOneWayAnovaContainer
{
public:
    TOneWayAnovaContainer();
    virtual ~TOneWayAnovaContainer();
    TOneWayAnovaReadOnly *Locked() const { return FReadOnly.get(); }
    TOneWayAnova *Editable() const { return FEditable.get(); }

private:
    std::unique_ptr<TOneWayAnovaBase> FBase;
    std::unique_ptr<TOneWayAnova> FEditable;
    std::unique_ptr<TOneWayAnovaReadOnly> FReadOnly;
};
