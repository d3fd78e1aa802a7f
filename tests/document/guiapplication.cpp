#include "support_gui/guiapplicationenvironment.h"

// Fonts, pictures and images need a QGuiApplication.
static testing::Environment *const GuiApplication =
    testing::AddGlobalTestEnvironment(new TGuiApplicationEnvironment);
