/*
 * Puts a text in the main form's hint line and ends it at the record's first change or closing, or
 * when the timer runs out. Showing another text first dismisses the hint object before it, so at
 * most one is still listening.
 */
#include "shell/savedrecordhint.h"

#include "foundation/mainformservices.h"
#include "shell/recordbridge.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace {

// Watches the saved record until the word goes; the application owns it until then.
class TSavedRecordHint : public QObject
{
public:
    TSavedRecordHint(TSpirometryRecordContainer &record, const QString &text)
        : QObject(QCoreApplication::instance()), FText(text), FBridge(record, this)
    {
        for (auto signal :
             {&TRecordBridge::demographicChanged, &TRecordBridge::timelineChanged,
              &TRecordBridge::commentChanged, &TRecordBridge::batchChanged, &TRecordBridge::closing})
            connect(&FBridge, signal, this, &TSavedRecordHint::End);
        FTimer.setSingleShot(true);
        connect(&FTimer, &QTimer::timeout, this, &TSavedRecordHint::End);
        FTimer.start(SavedRecordHintMilliseconds);
        SetMainFormHint(FText);
    }

    // Hears nothing more; deleted once the signal that may be running has returned.
    void Dismiss()
    {
        FTimer.stop();
        FBridge.disconnect(this);
        deleteLater();
    }

private:
    void End()
    {
        Dismiss();
        MainForm().ClearHint(FText);
    }

    QString FText;
    TRecordBridge FBridge;
    QTimer FTimer;
};

// Becomes null by itself once the hint is deleted; until the event loop does that, a second
// Dismiss does no harm.
QPointer<TSavedRecordHint> &CurrentHint()
{
    static QPointer<TSavedRecordHint> hint;
    return hint;
}

} // namespace

void ShowSavedRecordHint(TSpirometryRecordContainer &record, const QString &text)
{
    QPointer<TSavedRecordHint> &hint = CurrentHint();
    // Dismissed without clearing the line, since the new hint's constructor sets its own text
    // there.
    if (hint)
        hint->Dismiss();
    hint = new TSavedRecordHint(record, text);
}
