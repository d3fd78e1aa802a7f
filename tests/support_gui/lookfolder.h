#pragma once
// Pictures that tests write for people to look at go to look/ beside the test executable (in the build
// tree, never in the sources); they are never compared.

#include <QString>

// The folder, made when missing, with a trailing "/".
QString LookFolder();
