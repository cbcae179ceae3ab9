#pragma once
// The Bluetooth serial link over the machine's own stack: an RFCOMM socket (Qt Bluetooth, BlueZ
// on Linux) to the serial-port profile of the device. The scale must be paired beforehand; the
// open fails with the stack's message when it is off, unpaired or out of reach.

#include "platform/bluetooth/bluetooth_serial.h"

namespace platform {

class RfcommBackend : public BluetoothBackend
{
public:
    // Throws ConnectionError for an address that is not a Bluetooth address ("AA:BB:CC:DD:EE:FF")
    // before touching the stack, and with the socket's error when the link does not come up.
    QCoro::Task<std::unique_ptr<BluetoothLink>> open(QString address) override;
};

// Whether the machine has a Bluetooth adapter that the stack reports.
bool hasBluetoothAdapter();

} // namespace platform
