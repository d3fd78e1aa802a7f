#pragma once
// Copy of a report section or a graph: the picture goes to the clipboard as SVG (scalable, for word
// processors) and as a PNG image, at its size in pixels.

#include "shell/ui/standardedit.h"

#include <QSize>
#include <QString>

#include <functional>

class QPainter;

// The message shown after a copy, naming the picture's height and width.
QString PictureSizeMessage(QSize size);
// Puts what paint draws on a size-pixel surface on the clipboard; answers the size message.
QString CopyPictureToClipboard(const std::function<void(QPainter &)> &paint, QSize size);

// A window whose one edit of its own is Copy of its picture, for the main window's Edit actions and
// Ctrl+C. A focused text field inside it keeps its own edits (a memo's selected text copies as text);
// otherwise Copy copies the picture while there is one, and Cut, Paste and Delete stay off.
class TPictureCopyTarget : public IStandardEditTarget
{
public:
    bool StandardEditEnabled(TStandardEdit edit) const final;
    void StandardEdit(TStandardEdit edit) final;

protected:
    virtual bool CanCopyPicture() const = 0;
    virtual void CopyPicture() = 0;

private:
    // The focused control when it lies in this window; nullptr otherwise.
    QWidget *FocusInside() const;
};
