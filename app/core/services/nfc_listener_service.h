#pragma once
// The NFC listener: polls the reader for tags and opens the comanda linked to a tag.

class NfcListenerService
{
public:
    // Starts the listener loop and returns at once; the loop runs on the event loop.
    static void start();

    // Set while the settings menu or a screen above it is open: the listener then starts no poll
    // and drops a tag a running poll reads, so a tag shown there opens no comanda.
    static inline bool configAberta = false;

private:
    NfcListenerService() = delete;
};
