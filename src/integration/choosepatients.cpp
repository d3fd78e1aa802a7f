/*
 * Asks the registered chooser which patients to open and reports the outcome to a message sink.
 * ChooseRecordPatients calls ChoosePatientsOrCancel, which reaches the chooser through
 * PatientChooser, so a Cancel is reported once, in the inner step. No value means Cancel and
 * passes up unchanged.
 */
#include "integration/choosepatients.h"

#include "foundation/uiusermessageprocessor.h"

namespace {

class TCancelEveryChoice : public IChoosePatients
{
public:
    std::optional<QStringList> ChoosePatients(const QString &, const QString &, const QStringList &) override
    {
        return std::nullopt;
    }
};

TCancelEveryChoice CancelEveryChoice;

} // namespace

// Constant-initialised, so it is ready before another file's start-up code could register a
// chooser.
constinit TPlugPoint<IChoosePatients> ChoosePatientsPoint{CancelEveryChoice};

IChoosePatients &PatientChooser()
{
    return ChoosePatientsPoint.Get();
}

std::optional<QStringList> ChoosePatientsOrCancel(IProcessUserMessageNestable &sink, const QString &caption,
                                                  const QString &title, const QStringList &names)
{
    std::optional<QStringList> chosen = PatientChooser().ChoosePatients(caption, title, names);
    if (!chosen) {
        sink.processUserMessage(QString(), QStringLiteral("Cancelled by user"), QString());
        sink.addStatus(QStringLiteral("error"));
    }
    return chosen;
}

std::optional<QStringList> ChooseRecordPatients(IProcessUserMessageNestable &sink, const QString &caption,
                                                const QString &title, const QStringList &names)
{
    std::optional<QStringList> chosen = ChoosePatientsOrCancel(sink, caption, title, names);
    if (!chosen)
        return std::nullopt;
    // OK with nothing ticked is not Cancel: it makes no children and answers an empty list.
    for (const QString &name : *chosen)
        sink.createChildProcessor(name);
    return chosen;
}
