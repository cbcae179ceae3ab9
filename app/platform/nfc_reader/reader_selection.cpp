#include "platform/nfc_reader/reader_selection.h"

#include "platform/nfc_reader/pcsc_nfc_reader.h"
#include "platform/nfc_reader/socket_nfc_reader.h"

#include <fake_devices/device_control.h>

#include <utility>

namespace platform::nfc {

void installReaderFromEnvironment()
{
    // Once per process: a second engine shares the reader (and the fake's socket) of the first.
    static bool installed = false;
    if (std::exchange(installed, true))
        return;
    const QString fakes = fake_devices::selectedName();
    if (!fakes.isEmpty())
        NfcReader::install(std::make_shared<SocketNfcReader>(fakes));
    else
        NfcReader::install(std::make_shared<PcscNfcReader>());
}

} // namespace platform::nfc
