/*
 * Builds the windows' font from a list of Japanese Gothic families, tried in order.
 */
#include "app/qt/window_font.h"

#include <QStringList>

namespace tolva::qt {

QFont WindowFont(int pixel_size) {
  QFont font;
  font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),
                    QStringLiteral("Noto Sans CJK JP"), QStringLiteral("Noto Sans JP"),
                    QStringLiteral("IPAPGothic"), QStringLiteral("VL PGothic")});
  // The hint lets a sans-serif face stand in when none of the listed families is installed.
  font.setStyleHint(QFont::SansSerif);
  // The size is set in pixels, not points.
  font.setPixelSize(pixel_size);
  return font;
}

}  // namespace tolva::qt
