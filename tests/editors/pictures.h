// Pictures for the tests of the club views and the club editor.
#pragma once

#include <QByteArray>

// A PNG of the size: white with a red upper-left quarter.
QByteArray pngOf(int width, int height);
