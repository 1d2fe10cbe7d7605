#pragma once

#include <QImage>

namespace quorlin {

// A Gaussian-looking blur of standard deviation `radius` (pixels of `source`), done on the
// CPU so it looks the same under every scene-graph renderer. Large radii work on a reduced
// copy (the result is smaller than the source; draw it stretched to the source's size).
// Runs on any thread; radius <= 0 gives the source back.
QImage blurredImage(const QImage &source, qreal radius);

} // namespace quorlin
