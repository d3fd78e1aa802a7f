/*
 * Runs a modal folder dialog and reports the choice through the object's public fields and
 * signals. SelectedDirectory follows the highlighted folder while the dialog is open, whereas
 * Directory changes only on acceptance.
 */
#include "foundation/ui/browsefolder.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

TBrowseFolder::TBrowseFolder(QWidget *owner) : QObject(owner), FOwner(owner) {}

bool TBrowseFolder::Execute()
{
    // ParentHandle comes first, then the owner, then the active window. Both members are
    // QPointers, so a destroyed widget reads as null and is passed over.
    QWidget *parent = ParentHandle ? ParentHandle.data()
                      : FOwner     ? FOwner.data()
                                   : QApplication::activeWindow();
    QFileDialog dialog(parent, Title);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // Qt's own dialog, so that it can be placed and followed here.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (!Directory.isEmpty() && QFileInfo(Directory).isDir()) {
        dialog.setDirectory(Directory);
        dialog.selectFile(Directory);
    }
    // Browsing overwrites SelectedDirectory, so its old value is kept for a cancel.
    const QString before = SelectedDirectory;
    connect(&dialog, &QFileDialog::currentChanged, this, [this](const QString &folder) {
        SelectedDirectory = folder;
        emit SelectionChanged(folder);
    });
    // Centred across the window in front, its top a quarter of that window's height down.
    if (const QWidget *front = QApplication::activeWindow()) {
        // For a window 800 wide at left 100, a dialog 500 wide goes to 100 + 300 / 2 = 250.
        const QRect over = front->frameGeometry();
        const QSize size = dialog.sizeHint();
        dialog.move(over.left() + (over.width() - size.width()) / 2, over.top() + over.height() / 4);
    }
    emit Initialized();
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        SelectedDirectory = before;
        return false;
    }
    Directory = QDir::toNativeSeparators(dialog.selectedFiles().first());
    SelectedDirectory = Directory;
    return true;
}
