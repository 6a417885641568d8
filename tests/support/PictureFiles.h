#pragma once

#include <QByteArray>
#include <QColor>
#include <QSize>

// Picture files for tests of views that show pictures.
namespace PictureFiles {

// A PNG file of one colour.
QByteArray png(QSize size, QColor color);

// A valid PNG file of a black 8-bit grey picture of any dimensions, written without ever holding the picture:
// its compressed data repeats one back-reference, so a picture of 20000 × 20000 pixels (400 MB decoded)
// takes about 2.5 MB.
QByteArray blankGreyPng(quint32 width, quint32 height);

// A GIF of 35 bytes whose one frame is a single pixel on a logical screen of `screen`: Qt's reader announces
// the frame's size (1 × 1) and decodes the whole screen, a picture whose header lies.
QByteArray lyingGif(QSize screen);

} // namespace PictureFiles
