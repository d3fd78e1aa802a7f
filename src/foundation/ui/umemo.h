#pragma once
// The results of a batch operation (saving or opening many files, test scripts) as read-only lines.

#include "foundation/ui/ujarnform.h"

class QPlainTextEdit;

class TFrmMemo : public TJarnForm
{
    Q_OBJECT

public:
    explicit TFrmMemo(QWidget *parent = nullptr);

    void Add(const QString &line);
    void Clear();
    void SetTitle(const QString &text) { setWindowTitle(text); }
    QStringList Lines() const;

    QPlainTextEdit *Memo;

protected:
    // Each use starts with the caption "Results of operation ...", no help page and no lines.
    void FormCreate() override;
    void showEvent(QShowEvent *event) override;
};
