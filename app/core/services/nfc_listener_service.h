#pragma once
// The NFC listener: polls the reader for tags and opens the comanda linked to a tag.

class NfcListenerService
{
public:
    // Starts the listener loop and returns at once; the loop runs on the event loop.
    static void start();

private:
    NfcListenerService() = delete;
};
