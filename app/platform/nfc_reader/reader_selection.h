#pragma once
// Which NFC reader the terminal uses: the demo's socket-driven fake when QUILLO_FAKE_DEVICES
// selects the fake devices, else the PC/SC reader (available when a PC/SC service and a reader are
// there). Installs once per process.

namespace platform::nfc {

void installReaderFromEnvironment();

} // namespace platform::nfc
