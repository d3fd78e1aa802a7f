/*
 * Builds the about box and fills it with the program's icon, title and version entries. The
 * constructor makes the widgets and the layout, FormCreate puts in the content, and ShowAboutBox
 * gets the form, captions it and runs it modally. Captions and values are separate lists joined by
 * position, so they must keep the same order and length.
 */
#include "shell/ui/about.h"

#include "foundation/ui/jarnsysutils_messageboxes.h"
#include "shell/ui/telvoversion.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

constexpr int IconSize = 32;

// FormCreate indexes this array by the number of values, so a value added to VersionInformation
// needs its caption at the same place here. Index 3, for example, joins "FileVersion: " with
// TELVO_VERSION_FILEVERSION.
const char *const VersionCaptions[] = {
    "Comments: ",     "CompanyName: ",    "FileDescription: ", "FileVersion: ",
    "InternalName: ", "LegalCopyright: ", "LegalTrademarks: ", "OriginalFileName: ",
    "PrivateBuild: ", "ProductName: ",    "ProductVersion: ",  "SpecialBuild: "};

} // namespace

QStringList VersionInformation()
{
    return {QStringLiteral(TELVO_VERSION_COMMENTS),        QStringLiteral(TELVO_VERSION_COMPANYNAME),
            QStringLiteral(TELVO_VERSION_FILEDESCRIPTION), QStringLiteral(TELVO_VERSION_FILEVERSION),
            QStringLiteral(TELVO_VERSION_INTERNALNAME),    QStringLiteral(TELVO_VERSION_LEGALCOPYRIGHT),
            QStringLiteral(TELVO_VERSION_LEGALTRADEMARKS), QStringLiteral(TELVO_VERSION_ORIGINALFILENAME),
            QStringLiteral(TELVO_VERSION_PRIVATEBUILD),    QStringLiteral(TELVO_VERSION_PRODUCTNAME),
            QStringLiteral(TELVO_VERSION_PRODUCTVERSION),  QStringLiteral(TELVO_VERSION_SPECIALBUILD)};
}

TAboutBox::TAboutBox(QWidget *parent)
    : TJarnForm(parent), imgAppIcon(new QLabel(this)), lblAppDescription(new QLabel(this)),
      versiondesc(new QPlainTextEdit(this))
{
    imgAppIcon->setFixedSize(IconSize, IconSize);
    // Keeps a title with characters such as < or & from being read as markup.
    lblAppDescription->setTextFormat(Qt::PlainText);
    QFont titleFont = lblAppDescription->font();
    titleFont.setBold(true);
    // Relative to the label's own font: 9 points become 11.
    titleFont.setPointSize(titleFont.pointSize() + 2);
    lblAppDescription->setFont(titleFont);
    versiondesc->setReadOnly(true);
    versiondesc->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Each entry stays on one line; a long one scrolls sideways instead of wrapping.
    versiondesc->setLineWrapMode(QPlainTextEdit::NoWrap);
    versiondesc->setMinimumSize(360, 200);

    auto *ok = new QPushButton(tr("OK"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto *title = new QHBoxLayout;
    title->addWidget(imgAppIcon);
    title->addWidget(lblAppDescription, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(title);
    layout->addWidget(versiondesc, 1);
    layout->addLayout(buttons);
}

void TAboutBox::FormCreate()
{
    // Empties the caption, so a caller's own caption has to be set after this has run.
    setWindowTitle(QString());
    // appendPlainText adds to what is there, so a second fill without this would list the entries
    // twice.
    versiondesc->clear();
    const QStringList values = VersionInformation();
    for (int i = 0; i < values.size(); ++i)
        versiondesc->appendPlainText(QLatin1String(VersionCaptions[i]) + values.at(i));
    QIcon icon = QApplication::windowIcon();
    // The window icon is null when the application has set none; the style's desktop icon then
    // fills the place.
    if (icon.isNull())
        icon = style()->standardIcon(QStyle::SP_DesktopIcon);
    imgAppIcon->setPixmap(icon.pixmap(IconSize, IconSize));
    lblAppDescription->setText(ApplicationTitle());
}

void ShowAboutBox()
{
    const TCachedForm<TAboutBox> about = TJarnForm::CreateForm<TAboutBox>();
    // The form has no caption of its own; the main window's About names it.
    about->setWindowTitle(QStringLiteral("About Telvo Utilities"));
    about->exec();
}
