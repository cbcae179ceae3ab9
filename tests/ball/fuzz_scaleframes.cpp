// libFuzzer target for the scale readers: any bytes, as two serial reads split where the first
// byte says and as one Bluetooth chunk. Traps on a weight that is not -?\d+\.\d{3} or a frame
// buffer past its cap. Built only with -DQUILLO_FUZZ=ON and clang.

#include "ball/scale_frames.h"

#include <cstddef>
#include <cstdint>

namespace {

bool pesoBemFormado(const QString &peso)
{
    qsizetype i = peso.startsWith(QLatin1Char('-')) ? 1 : 0;
    const qsizetype ponto = peso.indexOf(QLatin1Char('.'));
    if (ponto <= i || peso.size() - ponto != 4)
        return false;
    for (; i < peso.size(); ++i) {
        if (i != ponto && !peso[i].isDigit())
            return false;
    }
    return true;
}

void verificar(const QStringList &pesos)
{
    for (const QString &peso : pesos) {
        if (!pesoBemFormado(peso))
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes = QByteArray(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    const qsizetype corte = bytes.isEmpty() ? 0 : qsizetype(data[0]) % (bytes.size() + 1);

    scale_frames::SerialFrameReader leitor;
    const scale_frames::LeituraSerial primeira = leitor.ler(bytes.left(corte));
    const scale_frames::LeituraSerial segunda = leitor.ler(bytes.mid(corte));
    verificar(primeira.pesos);
    verificar(segunda.pesos);
    if (leitor.tamanhoBuffer() > scale_frames::maxFrame
        || primeira.ignorados.size() > scale_frames::maxIgnoradosPorLeitura
        || segunda.ignorados.size() > scale_frames::maxIgnoradosPorLeitura)
        __builtin_trap();

    const scale_frames::ChunkBluetooth chunk = scale_frames::lerChunkBluetooth(bytes);
    if (chunk.peso)
        verificar({*chunk.peso});
    return 0;
}
