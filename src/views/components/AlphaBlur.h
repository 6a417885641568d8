#pragma once

#include <QImage>

// The blur every soft shadow of the interface is made with.
namespace AlphaBlur {

// Blurs the alpha channel of a premultiplied ARGB32 picture in place, with three box blurs of `radius` in a
// row each way (close to a Gaussian blur), and leaves it black: a shadow's mask, to be tinted or drawn as
// it is. Beyond the picture's edges everything is transparent. A radius below 1 leaves it as it is.
void blur(QImage &mask, int radius);

} // namespace AlphaBlur
