/*
 * Small helpers for dialogs: the question asked before a file is replaced, and ready-made labels
 * that belong to the parent widget given and are deleted with it.
 */
#include "server/ui/upersonaldetailsdialogs.h"

#include "foundation/helppages.h"
#include "foundation/ui/jarnsysutils_messageboxes.h"

#include <QFileInfo>
#include <QLabel>

bool MayOverwritePersonalDetailsFile(const QString &fileName)
{
    if (!QFileInfo::exists(fileName))
        return true;
    // The old file is replaced only once the new one is complete, so nothing is deleted here.
    return ApplicationMessageBox(QLatin1Char('"') + fileName +
                                     QStringLiteral("\" already exists, do you want to overwrite it?"),
                                 QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok) == QMessageBox::Ok;
}

QLabel *WrappedLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

QLabel *SharingPatientDetailsLink(QWidget *parent)
{
    constexpr int SharingHelpPage = 4509;
    // One arg call fills both markers in a single pass, so a percent escape in the address is not
    // taken for a marker.
    auto *link = new QLabel(
        QStringLiteral("<a href=\"%1\">%2</a>")
            .arg(HelpPageUrl(SharingHelpPage), QStringLiteral("Sharing your patient details file")),
        parent);
    // Without this a click would only emit linkActivated, to which nothing is connected here.
    link->setOpenExternalLinks(true);
    return link;
}
