#include "core/services/nfc_listener_service.h"

void NfcListenerService::start()
{
    // The poll loop is filled in together with the tag links; until then there is nothing to start.
}
