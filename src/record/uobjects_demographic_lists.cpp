// The demographic header's lists and settings as the header-data windows edit them: jobs, treatments,
// device sets, agents, supplemental information, work exposures and the interpretation settings.

#include "record/recorduserquestions.h"
#include "record/uobjects_demographic.h"

// The wording is shared: the add and rename methods show it as a notice, while the day-file reader
// sends it to its sink for a repeated agent.
QString AlreadyEnteredMessage(const QString &text)
{
    return QLatin1Char('"') + text + QStringLiteral("\" is already entered.");
}

void TDemographic::setInterpretation(const TInterpretationReadOnly &settings)
{
    // Interpretation() applies the basic-mode override first, so the comparison is with the
    // settings as that mode leaves them. Equal settings return before a bracket opens.
    if (Interpretation()->EqualTo(settings))
        return;
    // Declared before the edit bracket and so destroyed after it: the announcement made when the
    // edit ends still falls inside the batch.
    const TUpdateBracket updates(*Notifier());
    const TEditBracket edit(*this);
    Interpretation()->Copy(settings);
}

void TDemographic::setInterpretationKeepWorkExposures(const TInterpretationReadOnly &settings)
{
    // No comparison comes first here, so equal settings go through an edit as well.
    const TEditBracket edit(*this);
    Interpretation()->CopyKeepWorkExposures(settings);
}

void TDemographic::setSupplementalInformation(const TJarnStringListReadOnly &list)
{
    const TEditBracket edit(*this);
    TJarnStringList &mine = *SupplementalInformation();
    // Gathers the clearing and the additions into one batch on the list, closed before the edit
    // bracket because it is declared later.
    const TUpdateBracket updates(mine);
    // The given list must not be this header's own supplemental list, which is emptied here before
    // the first pair is copied.
    mine.Clear();
    for (int i = 0; i < list.Count(); ++i)
        mine.AddnameValuePair(list.getName(i), list.getValue(i));
}

void TDemographic::AddSupplementalInfo(const QString &text)
{
    const TEditBracket edit(*this);
    SupplementalInformation()->Add(text);
}

void TDemographic::AddUnique(TJarnStringList &list, const QString &text)
{
    // Looked up before the bracket opens, so a refused text causes no edit of the header.
    if (list.IndexOf(text) >= 0)
        return ShowRecordNotice(AlreadyEnteredMessage(text));
    const TEditBracket edit(*this);
    list.Add(text);
}

void TDemographic::RenameUnique(TJarnStringList &list, int index, const QString &text)
{
    // Must come before the lookup, which would find the entry itself: renaming entry 1 from
    // "Welder" to "Welder" would otherwise bring up the notice.
    if (list.getByIndex(index) == text)
        return;
    if (list.IndexOf(text) >= 0)
        return ShowRecordNotice(AlreadyEnteredMessage(text));
    const TEditBracket edit(*this);
    list.setByIndex(index, text);
}

void TDemographic::AddJob(const QString &text)
{
    AddUnique(*Jobs(), text);
}

void TDemographic::AddTreatment(const QString &text)
{
    AddUnique(*Treatments(), text);
}

void TDemographic::AddDevSet(const QString &text)
{
    AddUnique(*DevSets(), text);
}

void TDemographic::RenameJob(int index, const QString &text)
{
    RenameUnique(*Jobs(), index, text);
}

void TDemographic::RenameTreatment(int index, const QString &text)
{
    RenameUnique(*Treatments(), index, text);
}

void TDemographic::RenameDevSet(int index, const QString &text)
{
    RenameUnique(*DevSets(), index, text);
}

void TDemographic::DeleteJob(int index)
{
    const TEditBracket edit(*this);
    Jobs()->Delete(index);
}

void TDemographic::DeleteTreatment(int index)
{
    const TEditBracket edit(*this);
    Treatments()->Delete(index);
}

void TDemographic::DeleteDevSet(int index)
{
    const TEditBracket edit(*this);
    DevSets()->Delete(index);
}

void TDemographic::DeleteJobs()
{
    // An empty list returns early, as an edit bracket would announce a change although nothing was
    // removed.
    if (Jobs()->Count() == 0)
        return;
    const TEditBracket edit(*this);
    Jobs()->Clear();
}

void TDemographic::DeleteTreatments()
{
    if (Treatments()->Count() == 0)
        return;
    const TEditBracket edit(*this);
    Treatments()->Clear();
}

void TDemographic::DeleteDevSets()
{
    if (DevSets()->Count() == 0)
        return;
    const TEditBracket edit(*this);
    DevSets()->Clear();
}

void TDemographic::AddAgent(const QString &name)
{
    if (AgentsReadOnly()->IndexOfName(name) >= 0)
        return ShowRecordNotice(AlreadyEnteredMessage(name));
    // The agent is built and named before the bracket opens; the edit of the header covers just
    // its addition to the list.
    auto agent = std::make_unique<TTelvoAgentContainer>();
    agent->Editable()->setAgent(name);
    const TEditBracket edit(*this);
    Agents()->Add(agent);
}

void TDemographic::DeleteAgent(int index)
{
    const TEditBracket edit(*this);
    Agents()->Delete(index);
}

void TDemographic::DeleteAgents()
{
    if (Agents()->Count() == 0)
        return;
    const TEditBracket edit(*this);
    Agents()->Clear();
}

void TDemographic::AddWorkExposure(const QString &description, bool included, TColor colour)
{
    // Work exposures belong to the interpretation settings and not to the header's own lists, so
    // they are reached through the editable main settings.
    TInterpretation &settings = *Interpretation();
    if (settings.WorkExposuresReadOnly()->IndexOfDescription(description) >= 0)
        return ShowRecordNotice(AlreadyEnteredMessage(description));
    const TEditBracket edit(*this);
    settings.WorkExposures()->Add(description, included, colour);
}

void TDemographic::RenameWorkExposure(int index, const QString &description, TColor colour)
{
    // A change of colour alone passes: with "Paint shop" kept and a new colour, the descriptions
    // are equal and the lookup, which would find this same exposure, is skipped.
    TInterpretation &settings = *Interpretation();
    TWorkExposure &exposure = *settings.WorkExposures()->getWorkExposure(index);
    if (exposure.Description() == description && exposure.Colour() == colour)
        return;
    // The lookup ignores case and takes in the exposure itself: a change of case alone is refused.
    if (exposure.Description() != description &&
        settings.WorkExposuresReadOnly()->IndexOfDescription(description) >= 0)
        return ShowRecordNotice(AlreadyEnteredMessage(description));
    const TEditBracket edit(*this);
    exposure.setDescription(description);
    exposure.setColour(colour);
}

void TDemographic::UpdateYourExposureList(const TWorkExposureListReadOnly &list)
{
    TWorkExposureList &mine = *Interpretation()->WorkExposures();
    // Equal counts keep the index of the loop below within both lists.
    if (mine.Count() != list.Count())
        throw Exception(QStringLiteral("Incompatible Work Exposure lists - Different Counts"));
    for (int i = 0; i < list.Count(); ++i) {
        const TWorkExposureReadOnly &given = *list.getWorkExposureReadOnly(i);
        TWorkExposure &exposure = *mine.getWorkExposure(i);
        // This comparison is exact, unlike the lookup in AddWorkExposure: "Paint shop" and "paint
        // shop" at the same position count as different exposures and raise.
        if (exposure.Description() != given.Description())
            throw Exception(QStringLiteral("Incompatible Work Exposure lists - Different Exposures"));
        exposure.setIncluded(given.Included());
        exposure.setColour(given.Colour());
    }
}
