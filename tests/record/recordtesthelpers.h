#pragma once

#include "foundation/fileio.h"
#include "foundation/sysutils.h"

#include <QFile>
#include <QLocale>
#include <QString>

#include <clocale>
#include <functional>
#include <string>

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

// For its lifetime the user's number settings use another decimal separator: Qt's default locale,
// and the C library's when such a locale is installed (Pashto's separator is two bytes long).
class TScopedForeignNumberSettings
{
public:
    TScopedForeignNumberSettings()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        FPreviousC = std::setlocale(LC_NUMERIC, nullptr);
        for (const char *name : {"ps_AF.UTF-8", "ps_AF.utf8", "de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"})
            if (std::setlocale(LC_NUMERIC, name))
                break;
    }
    ~TScopedForeignNumberSettings()
    {
        std::setlocale(LC_NUMERIC, FPreviousC.c_str());
        QLocale::setDefault(FPreviousQt);
    }
    TScopedForeignNumberSettings(const TScopedForeignNumberSettings &) = delete;
    TScopedForeignNumberSettings &operator=(const TScopedForeignNumberSettings &) = delete;

private:
    QLocale FPreviousQt;
    std::string FPreviousC;
};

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
