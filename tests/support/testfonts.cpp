#include "support/testfonts.h"

#include <QFile>
#include <QtGlobal>

void UseTestFonts()
{
    if (!QFile::exists(QStringLiteral("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf")))
        qFatal("The tests need the Liberation fonts: install fonts-liberation2 (tools/install-packages "
               "--tests).");
    // Fontconfig reads its configuration once, when the application's font database first asks.
    qputenv("FONTCONFIG_FILE", TELVO_TEST_FONTS_CONF);
}
