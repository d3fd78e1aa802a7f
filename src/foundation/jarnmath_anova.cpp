/*
 * Splits the variation of grouped values into a part between the groups and a part within them,
 * and turns the ratio of the two into a probability. Update only feeds a group's accumulator.
 * Finalise collects sums from the accumulators, derives the figures in the shared base and hands
 * over to SetAmongProbability. Each Finalise adds onto the base, so Initialise has to come before
 * it.
 */
#include "foundation/jarnmath_anova.h"

#include "foundation/jarnmath_distributions.h"

TOneWayAnovaBase::TOneWayAnovaBase() : fgroups(std::make_unique<TExtendedMaxMinMeanTotalSDListContainer>()) {}

void TOneWayAnova::Initialise(int32_t numberOfGroups)
{
    // The container is set aside while the rest is reset, so list pointers already handed out by
    // groups() stay valid; the accumulators inside are destroyed by Clear.
    std::unique_ptr<TExtendedMaxMinMeanTotalSDListContainer> groups = std::move(FBase->fgroups);
    *FBase = TOneWayAnovaBase();
    FBase->fgroups = std::move(groups);
    TExtendedMaxMinMeanTotalSDList *list = FBase->fgroups->Editable();
    list->Clear();
    for (int32_t i = 0; i < numberOfGroups; ++i)
        list->Add(std::make_unique<TExtendedMaxMinMeanTotalSDContainer>());
}

void TOneWayAnova::Update(int32_t group, long double val)
{
    groups()->getByIndex(group)->Update(val);
}

void TOneWayAnova::Finalise()
{
    const int32_t k = groups()->Count();
    if (k < 2) {
        Initialise(0);
        return;
    }
    long double grandTotal = 0;
    for (int32_t i = 0; i < k; ++i) {
        TExtendedMaxMinMeanTotalSD *group = groups()->getByIndex(i);
        group->Finalise();
        FBase->ftotalobservations = CheckedAdd(FBase->ftotalobservations, group->Count());
        FBase->ftotalss += group->SumOfSquares();
        // Tested before the division by the count below. Initialise destroys the accumulators,
        // group included, so the message uses only i.
        if (group->Count() == 0) {
            Initialise(0);
            throw EJarnDiv0(QStringLiteral("TOneWayAnova.Finalise: Group %1 has no data.").arg(i));
        }
        FBase->famongss += group->Total() * group->Total() / group->Count();
        grandTotal += group->Total();
    }
    // No group is empty here, so equality means one value in each, which leaves no degrees of
    // freedom within the groups.
    if (FBase->ftotalobservations == k) {
        Initialise(0);
        return;
    }
    const int32_t n = FBase->ftotalobservations;
    // Groups 1, 2, 3 and 3, 4, 5 give raw sums 64 and 60 and a correction of 18 * 18 / 6 = 54,
    // hence 10 in total, 6 among, 4 within, and F = (6 / 1) / (4 / 4) = 6.
    const long double correction = grandTotal * grandTotal / n;
    FBase->ftotalss -= correction;
    FBase->famongss -= correction;
    FBase->fwithinss = FBase->ftotalss - FBase->famongss;
    FBase->famongdf = k - 1;
    FBase->fwithindf = n - k;
    FBase->famongms = FBase->famongss / FBase->famongdf;
    FBase->fwithinms = FBase->fwithindf == 0 ? 0 : FBase->fwithinss / FBase->fwithindf;
    FBase->famongf = FBase->fwithinms == 0 ? 0 : FBase->famongms / FBase->fwithinms;
    SetAmongProbability();
}

// Needs the mean squares, degrees of freedom and F already set. Testing F first also keeps a zero
// away from FUpperTailProbability, which raises on it.
void TOneWayAnova::SetAmongProbability()
{
    // The series holds for every F above 0, small ones included: a small F means the group means
    // hardly differ, never that they differ significantly.
    if (FBase->famongf > 0)
        FBase->famongprob = FUpperTailProbability(FBase->famongf, FBase->famongdf, FBase->fwithindf);
    else if (FBase->fwithinms == 0 && FBase->famongms > 0)
        FBase->famongprob = 0; // different means and no spread within the groups: F is unbounded
    else
        FBase->famongprob = 1; // equal group means: the limit of the series at F = 0
}

void TOneWayAnova::Copy(const TOneWayAnovaReadOnly &source)
{
    FBase->ftotalss = source.totalss();
    FBase->famongss = source.amongss();
    FBase->fwithinss = source.withinss();
    FBase->famongdf = source.amongdf();
    FBase->fwithindf = source.withindf();
    FBase->famongms = source.amongms();
    FBase->fwithinms = source.withinms();
    FBase->famongf = source.amongf();
    FBase->famongprob = source.amongprob();
    FBase->ftotalobservations = source.totalobservations();
    groups()->Copy(*source.groups());
}

// Both views keep a raw pointer to FBase, which is declared first and so is built before them and
// destroyed after them.
TOneWayAnovaContainer::TOneWayAnovaContainer()
    : FBase(std::make_unique<TOneWayAnovaBase>()), FEditable(std::make_unique<TOneWayAnova>(FBase.get())),
      FReadOnly(std::make_unique<TOneWayAnovaReadOnly>(FBase.get()))
{
    FEditable->Initialise(0);
}

TOneWayAnovaContainer::~TOneWayAnovaContainer() = default;
