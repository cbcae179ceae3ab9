#pragma once
// The colours that carry meaning on the start-up screen.

#include <QColor>

namespace splash_cores {
inline const QColor erro{0xB2, 0x22, 0x22};
inline const QColor aviso{0xC4, 0x80, 0x00};
inline const QColor sucesso{0x2E, 0x7D, 0x32};
inline const QColor ativo{0x0D, 0x2E, 0x4C};
inline const QColor pendente{0x9E, 0x9E, 0x9E};
inline const QColor textoSecundario{0x75, 0x75, 0x75};
} // namespace splash_cores
