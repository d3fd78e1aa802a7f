#pragma once

#include "fileio.h"
#include "sysutils.h"

#include <QFile>
#include <QString>

#include <functional>

// The message of the exception the action raises.
inline QString RaisedMessage(const std::function<void()> &action)
{
    try {
        action();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QStringLiteral("(nothing raised)");
}

// A malformed text and the message reading it raises.
struct TMalformedCase
{
    const char *xml;
    const char *message;
};

// Writes a text file at the path through the action and answers its text.
inline QString WriteTextFile(const QString &path, const std::function<void(TTextFile &)> &write)
{
    TTextFile f;
    OpenTextForWrite(f, path);
    write(f);
    f.Close();
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QString::fromLatin1(file.readAll());
}

// A text file at the path holding the text, open for reading.
inline void OpenTextFileWith(TTextFile &f, const QString &path, const QString &text)
{
    WriteTextFile(path, [&](TTextFile &out) { WriteText(out, text); });
    OpenTextForRead(f, path);
}
